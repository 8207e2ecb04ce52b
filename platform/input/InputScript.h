#pragma once
// Scripted input for tests and bots: presses UI elements by object path, drags, key and
// direction holds, look motion. Each call starts at the next frame's input stage and runs over
// frames alongside the others; the events go through Input like a device's, so the UI event
// system, the player rig and every other reader see the same thing as with a real player.
#include <string_view>

#include "platform/core/Math.h"
#include "platform/input/KeyCode.h"

namespace eng {

class GameObject;

class InputScript {
 public:
  // Presses the active UI element at `path` ("Canvas/Panel/Button") at its screen centre: down
  // on the next frame, up on the one after. False (and an error line) when there is no such
  // element; whatever covers the point gets the press, as it would with a finger.
  static bool Click(std::string_view path);
  // The same at a screen point (pixels, origin bottom-left).
  static void ClickAt(Vector2 screen);
  // Down at `from`, `frames` moves in even steps to `to`, up at `to` on the frame after.
  static void Drag(Vector2 from, Vector2 to, int frames);
  // A drag between the screen centres of two UI elements; false when either is missing.
  static bool DragPath(std::string_view fromPath, std::string_view toPath, int frames);
  // Holds a key for `seconds` of unscaled time (at least one frame).
  static void HoldKey(KeyCode k, float seconds);
  // Holds a movement direction ("Horizontal" x, "Vertical" y) for `seconds`.
  static void HoldMove(Vector2 direction, float seconds);
  // Adds `pixels` of mouse motion ("Mouse X"/"Mouse Y") on each of the next `frames` frames.
  static void SetLookDelta(Vector2 pixels, int frames = 1);

  // True while any scripted action is still running.
  static bool busy();
  // Drops every pending action (keys and fingers already down stay down until released).
  static void Clear();
  // Pointer actions use fingers (true, the default) or the mouse.
  static bool useTouch;

  // Runs one frame of the script (the script hook calls it, before input is applied).
  static void Tick();
  // Adds the script hook to the engine once per process.
  static void Install();
  // How a click finds a UI element's centre on screen (false when the object is not one); the
  // UI module installs it, since input sits below ui.
  static void SetElementCentre(bool (*centre)(GameObject* go, Vector2& out));
};

}  // namespace eng
