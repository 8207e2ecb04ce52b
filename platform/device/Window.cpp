/*
 * Owns the single SDL window and its GL context, and turns SDL events into calls on Input, Screen
 * and Engine. Open builds things in a fixed order (video subsystem, window, context, vsync, screen
 * size, input hooks) and undoes the earlier steps when a later one fails. PumpEvents then drains
 * the SDL queue and hands each event on. Input events are only queued there and take effect when
 * the input layer begins its next frame. Close releases the renderer before the context it draws
 * with. The other calls do nothing, or answer 0, false or null, while no window is open.
 */
#include "platform/device/Window.h"

#include <map>
#include <string>

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"

namespace eng {

namespace {

struct State {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  bool minimised = false;
  std::map<SDL_FingerID, int> fingers;  // SDL finger ids -> small ids for the input layer
  int nextFinger = 0;
};

State& S() {
  static State s;
  return s;
}

// The three ranges rely on KeyCode listing its letters, digits and function keys consecutively, in
// the same order as SDL. Keys without a counterpart give None, which PumpEvents does not feed.
KeyCode KeyOf(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
  }
}

// Window coordinates (top-left origin, window units) to screen pixels (bottom-left origin).
Vector2 ToScreen(int x, int y) {
  // The sizes differ on high-density displays: with a 1280 x 720 window and a 2560 x 1440
  // drawable, window point (100, 50) becomes (200, 1440 - 100) = (200, 1340). Starting at 1 and
  // the max below keep the division from meeting zero.
  int ww = 1, wh = 1;
  SDL_GetWindowSize(S().window, &ww, &wh);
  float kx = static_cast<float>(Screen::width()) / std::max(1, ww);
  float ky = static_cast<float>(Screen::height()) / std::max(1, wh);
  return {x * kx, Screen::height() - y * ky};
}

// A drawable of zero size leaves the last resolution in place, and an unchanged size does not set
// it again.
void SyncScreenSize() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(S().window, &w, &h);
  if (w > 0 && h > 0 && (w != Screen::width() || h != Screen::height())) Screen::SetResolution(w, h);
}

// SDL finger ids can be any 64-bit value, so each finger gets a small number while it is down.
// Fingers landing in turn get 0 and 1; if 0 lifts while 1 stays, the next one gets 2. A lifted
// finger still gets its number back for the final event, though its entry is gone.
int FingerId(SDL_FingerID id, bool ending) {
  auto& m = S().fingers;
  auto it = m.find(id);
  int v;
  if (it == m.end()) {
    v = S().nextFinger++;
    if (!ending) m[id] = v;
  } else {
    v = it->second;
    if (ending) m.erase(it);
  }
  // Numbers are reused only once no finger is down, so a new finger cannot take the number of one
  // still touching.
  if (m.empty()) S().nextFinger = 0;
  return v;
}

}  // namespace

bool Window::Open(int width, int height, const std::string& title, bool hidden) {
  // A second Open keeps the existing window and ignores the new size and title.
  if (S().window) return true;
  // An offscreen renderer's context must be gone before the window's is made: switching
  // between EGL and GLX contexts on one thread is where drivers trip.
  if (Renderer::usesGpu()) Renderer::Shutdown();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("Window: SDL video does not start: ") + SDL_GetError());
    return false;
  }
  // With no display SDL falls back to a window nobody sees ("offscreen", "dummy") and the game
  // would draw into it at full cost. Only when asked for by SDL_VIDEODRIVER is that a window.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") &&
      !(asked && std::string(asked) == driver)) {
    Log::Error(std::string("Window: no display (DISPLAY and WAYLAND_DISPLAY unset or unusable); SDL offered only its \"") +
               driver + "\" driver, which shows nothing");
    // SDL counts subsystem starts, so each failure path after the start gives back exactly the one
    // taken above.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws into its own buffers
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (hidden) flags |= SDL_WINDOW_HIDDEN;
  S().window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width > 0 ? width : 1280, height > 0 ? height : 720, flags);
  if (!S().window) {
    Log::Error(std::string("Window: cannot open: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  S().gl = SDL_GL_CreateContext(S().window);
  if (!S().gl) {
    Log::Error(std::string("Window: no OpenGL 3.3 core context: ") + SDL_GetError());
    SDL_DestroyWindow(S().window);
    S().window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  // The swap interval applies to the current context, so this must precede SetVSync.
  SDL_GL_MakeCurrent(S().window, S().gl);
  SetVSync(true);
  SyncScreenSize();
  Input::Install();
  // A touch screen wants the on-screen stick and buttons from the start.
  Input::touchSupported = SDL_GetNumTouchDevices() > 0;
  return true;
}

void Window::Close() {
  if (!S().window) return;
  Renderer::Shutdown();  // GL objects go while their context still exists
  SDL_GL_DeleteContext(S().gl);
  SDL_DestroyWindow(S().window);
  S().gl = nullptr;
  S().window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::isOpen() { return S().window != nullptr; }
SDL_Window* Window::handle() { return S().window; }

void Window::SetVSync(bool on) {
  if (!S().window) return;
  // Adaptive vsync first; plain vsync when the driver lacks it.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
  SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::SetTitle(const std::string& title) {
  if (S().window) SDL_SetWindowTitle(S().window, title.c_str());
}

void Window::SetRelativeMouse(bool on) {
  if (S().window) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

int Window::width() {
  int w = 0, h = 0;
  if (S().window) SDL_GL_GetDrawableSize(S().window, &w, &h);
  return w;
}

int Window::height() {
  int w = 0, h = 0;
  if (S().window) SDL_GL_GetDrawableSize(S().window, &w, &h);
  return h;
}

void Window::Swap() {
  if (S().window) SDL_GL_SwapWindow(S().window);
}

// Keeps draining after a quit request, so events behind it are still delivered. Without a window
// it answers false, the same as no quit.
bool Window::PumpEvents() {
  if (!S().window) return false;
  bool quit = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        quit = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            SyncScreenSize();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // Key releases go to another window once focus is lost; without this, keys held at
            // that moment would stay down.
            Input::FeedFocusLost();
            Engine::SendApplicationFocus(false);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            Engine::SendApplicationFocus(true);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            // The flag pairs each pause with one resume. SDL also sends RESTORED when a maximised
            // window returns to normal size, and that must not resume an engine that was never
            // paused.
            if (!S().minimised) Engine::SendApplicationPause(true);
            S().minimised = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
            if (S().minimised) Engine::SendApplicationPause(false);
            S().minimised = false;
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Holding a key makes the system repeat its press; only the real press and release go on.
        if (e.key.repeat) break;
        bool down = e.type == SDL_KEYDOWN;
        // F3 is not consumed here: the game also receives it as an ordinary key.
        if (down && e.key.keysym.sym == SDLK_F3) Renderer::ToggleFrameStats();
        KeyCode k = KeyOf(e.key.keysym.sym);
        if (k != KeyCode::None) Input::FeedKey(k, down);
        break;
      }
      case SDL_TEXTINPUT:
        Input::FeedText(e.text.text);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers drive the mouse themselves
        // In relative mode the pointer has no useful position, so only the movement is fed, with y
        // negated because SDL counts it downwards.
        if (SDL_GetRelativeMouseMode())
          Input::FeedMouseMotion({static_cast<float>(e.motion.xrel), static_cast<float>(-e.motion.yrel)});
        else
          Input::FeedMouseMove(ToScreen(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // SDL makes up mouse clicks from touches; the input layer does this itself, so passing
        // these on would click twice.
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        // The input layer numbers left, right and middle as 0, 1 and 2, while SDL puts middle
        // before right. Extra buttons give -1 and are dropped.
        int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (b >= 0) Input::FeedMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, ToScreen(e.button.x, e.button.y));
        break;
      }
      case SDL_MOUSEWHEEL: {
        // With "natural" scrolling SDL reports the axes reversed; the factor turns them back.
        float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        Input::FeedMouseWheel({e.wheel.x * dir, e.wheel.y * dir});
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        bool ending = e.type == SDL_FINGERUP;
        int id = FingerId(e.tfinger.fingerId, ending);
        // Finger positions come as fractions of the window from its top left, so y = 0.25 on a
        // screen 720 high becomes 0.75 * 720 = 540 from the bottom.
        Vector2 p{e.tfinger.x * Screen::width(), (1 - e.tfinger.y) * Screen::height()};
        TouchPhase ph = e.type == SDL_FINGERDOWN ? TouchPhase::Began : ending ? TouchPhase::Ended : TouchPhase::Moved;
        Input::FeedTouch(id, ph, p);
        break;
      }
      default:
        break;
    }
  }
  return quit;
}

}  // namespace eng
