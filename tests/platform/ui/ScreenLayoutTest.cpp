// The screen lives in core and knows nothing of ui: UI layout finds out about a change by
// polling the screen's version.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/ui/UiState.h"

using namespace eng;

TEST(ScreenLayout, EveryScreenChangeMakesTheLayoutStaleAndNothingElseDoes) {
  Engine::Shutdown();
  Screen::Reset();
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"resolution", [] { Screen::SetResolution(800, 600); }},
      {"density", [] { Screen::SetDpi(320); }},
      {"orientation", [] { Screen::SetOrientation(ScreenOrientation::Portrait); }},
      {"auto rotation", [] { Screen::SetOrientation(ScreenOrientation::AutoRotation); }},
      {"safe area", [] { Screen::SetSafeArea({0, 40, 600, 760}); }},
      {"reset", [] { Screen::Reset(); }},
  };
  for (const auto& c : cases) {
    const uint64_t before = ui::layoutEpoch();
    EXPECT_EQ(ui::layoutEpoch(), before) << "a read alone changed it (" << c.what << ")";
    c.change();
    EXPECT_GT(ui::layoutEpoch(), before) << c.what;
  }
  Engine::Shutdown();
  Screen::Reset();
}
