// The SDL window path: needs a display (run under xvfb-run); skips without one.
#include <gtest/gtest.h>

#include <cstdlib>

#include <SDL.h>

#include "RenderTestSupport.h"
#include "platform/device/Window.h"
#include "platform/input/Input.h"

using namespace rendertest;

namespace {

// Runs its tests in a real SDL window, with the engine shut down first and an empty scene, so that
// the renderer can be started on the window's own context. Input tests push made-up SDL events,
// which Window::PumpEvents passes on to Input and the renderer, returning true once a quit
// arrives. opened_ is set only after the window has opened, and TearDown does nothing without it.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      GTEST_SKIP() << "no display; run under xvfb-run to test the window";
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
    QualitySettings::Reset();
    QualitySettings::SetQualityLevel(0);
    if (!Window::Open(kW, kH, "Vostrel test", true)) GTEST_SKIP() << "the window does not open here";
    opened_ = true;
    Input::Reset();
  }
  void TearDown() override {
    if (!opened_) return;
    Window::Close();
    Engine::Shutdown();
    // The pixel tests of this binary go on offscreen.
    Renderer::InitOffscreen(kW, kH);
  }
  bool opened_ = false;

  static void Push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
  }
};

TEST_F(WindowTest, DrawsThroughTheWindowContext) {
  ASSERT_TRUE(Renderer::Init());
  EXPECT_STREQ(Renderer::backendName(), "gl");
  EXPECT_EQ(Screen::width(), Window::width());
  EXPECT_EQ(Screen::height(), Window::height());
  BuildRoom();
  Frame f = Render();
  EXPECT_GT(f.LumaVariance(), 0.002f);
  Window::Swap();
  EXPECT_FALSE(Window::PumpEvents());
}

TEST_F(WindowTest, PumpFeedsInputAndReportsQuit) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_w;
  key.key.windowID = SDL_GetWindowID(Window::handle());
  Push(key);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 10;
  move.motion.y = 20;
  move.motion.windowID = key.key.windowID;
  Push(move);
  EXPECT_FALSE(Window::PumpEvents());
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
  // y flips to a bottom-left origin.
  EXPECT_FLOAT_EQ(Input::mousePosition().x, 10.0f * Screen::width() / kW);
  // The event's window coordinates are scaled to screen pixels before the flip: with both 180
  // high, 20 from the top becomes 160 from the bottom.
  EXPECT_FLOAT_EQ(Input::mousePosition().y, Screen::height() - 20.0f * Screen::height() / kH);

  bool before = Renderer::showFrameStats();
  SDL_Event f3{};
  f3.type = SDL_KEYDOWN;
  f3.key.keysym.sym = SDLK_F3;
  Push(f3);
  Window::PumpEvents();
  EXPECT_NE(Renderer::showFrameStats(), before);
  // The flag is static and would outlive this test, so the earlier value is put back.
  Renderer::SetShowFrameStats(before);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_TRUE(Window::PumpEvents());
}

}  // namespace
