#pragma once
// The one input state of a frame: keys, mouse, touches and axes. The device (the window's event
// pump) or a script feeds events at any time; they take effect together at the start of the next
// frame's input stage, which also clears the per-frame edges (down/up) and deltas. Positions are
// screen pixels with the origin at the bottom-left, y up; the window flips SDL's y before feeding.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/HookOrder.h"
#include "platform/core/Math.h"
#include "platform/input/KeyCode.h"
#include "platform/input/Touch.h"

namespace eng {

// Hook orders inside Stage::Input (the table is platform/core/HookOrder.h).
constexpr int kScriptHookOrder = hook_order::kInputScript;
constexpr int kInputHookOrder = hook_order::kInputApply;
constexpr int kUiHookOrder = hook_order::kUiEvents;

// A pointer as the UI event system sees it this frame: the mouse (id -1) or a finger (id >= 0).
struct PointerState {
  int id = -1;
  Vector2 position;
  Vector2 delta;          // movement this frame, pixels
  bool down = false;      // held at the end of the frame
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame (may come with pressed in one frame)
};

class Input {
 public:
  // [SECTION] queries
  static bool GetKey(KeyCode k);
  static bool GetKeyDown(KeyCode k);
  static bool GetKeyUp(KeyCode k);
  // By name ("a", "space", "left shift"); an unknown name logs once and reads false.
  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  static bool anyKey();
  static bool anyKeyDown();

  // Mouse buttons 0 (left), 1 (right), 2 (middle). The first finger also drives button 0.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector2 mousePosition();
  static Vector2 mouseDelta();        // pixels moved this frame (relative motion included)
  static Vector2 mouseScrollDelta();  // wheel steps this frame
  static bool mousePresent();
  // The device has a touch screen (set by the window, or a test).
  static bool touchSupported;
  // The newest press (key, mouse button or finger) was a finger.
  static bool lastInputWasTouch();
  // On-screen controls are for this device: it has touch input, or the player last touched.
  static bool touchControlsWanted();

  static int touchCount();
  static Touch GetTouch(int index);  // a default Touch when index is out of range
  static const std::vector<Touch>& touches();

  // "Horizontal", "Vertical" (arrows or WASD, plus scripted direction), "Mouse X", "Mouse Y"
  // (0.1 per pixel), "Mouse ScrollWheel", "Jump", "Fire1". No smoothing: GetAxis is GetAxisRaw,
  // so headless runs stay exact. An unknown axis logs once and reads 0.
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);

  // Text typed this frame (UTF-8).
  static const std::string& inputString();

  // The pointers of this frame for the UI: fingers when any finger is involved, else the mouse.
  static const std::vector<PointerState>& pointers();

  static bool simulateMouseWithTouches;  // default true

  // [SECTION] feeding (device or script)
  static void FeedKey(KeyCode k, bool down);
  static void FeedMouseMove(Vector2 position);
  // Relative motion (captured mouse); moves nothing on screen, only adds to mouseDelta.
  static void FeedMouseMotion(Vector2 delta);
  static void FeedMouseButton(int button, bool down, Vector2 position);
  static void FeedMouseWheel(Vector2 steps);
  // A finger event: Began, Moved, Ended or Canceled (Stationary is ignored).
  static void FeedTouch(int fingerId, TouchPhase phase, Vector2 position);
  static void FeedText(std::string_view utf8);
  // Scripted direction added to "Horizontal"/"Vertical" (clamped to -1..1) until changed.
  static void SetMoveOverride(Vector2 direction);
  static void FeedFocusLost();  // releases every key, button and finger (alt-tab, app pause)

  // [SECTION] frame plumbing
  // Clears the edges of the last frame and applies the queued events (the input hook calls it).
  static void BeginFrame();
  // Adds the input hook to the engine once per process.
  static void Install();
  // Forgets all state and queued events (tests).
  static void Reset();
};

}  // namespace eng
