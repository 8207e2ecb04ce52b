#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (vsync on), resizable, 1280 x 720
// landscape unless told otherwise. Its event pump feeds the input layer (keys, mouse with y
// flipped to bottom-left origin, wheel, touches, text), keeps the Screen size in step with the
// drawable, and passes focus and minimise on to the engine. F3 toggles the frame-time readout.
#include <string>

struct SDL_Window;

namespace eng {

class Window {
 public:
  // Opens the window and makes its GL context current. `hidden` keeps it off screen (runs
  // under Xvfb). False, logged, when SDL or GL cannot start.
  static bool Open(int width, int height, const std::string& title, bool hidden = false);
  static void Close();
  static bool isOpen();

  // Handles every pending event; true once the user asked to quit (close button, Alt+F4).
  static bool PumpEvents();
  // Shows the frame the renderer drew.
  static void Swap();

  static void SetVSync(bool on);
  static void SetTitle(const std::string& title);
  // Captures the mouse for looking around: hidden pointer, relative motion only.
  static void SetRelativeMouse(bool on);
  // Drawable size in pixels.
  static int width();
  static int height();
  static SDL_Window* handle();
};

}  // namespace eng
