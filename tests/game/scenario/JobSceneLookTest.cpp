// A job scene as a player first sees it, at every quality level: the task panel lies compact in
// the top-left quarter of the screen (checked on the UI draw list, no GPU needed), and the 3D
// frame is a furnished room, not a blank one (offscreen under Mesa; skipped without a context).
#include <gtest/gtest.h>

#include <algorithm>

#include "game/support/GameTestSupport.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/Screen.h"

namespace {

constexpr int kW = 1280, kH = 720;

// The panel's fill colour in the level canvas, as the draw list stores it.
bool IsPanelFill(const eng::UiVertex& v) { return v.r == 10 && v.g == 13 && v.b == 18 && v.a == 128; }

struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  int n = 0;
  void Add(float x, float y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    ++n;
  }
};

}  // namespace

TEST(JobSceneLook, TheTaskPanelSitsInTheTopLeftQuarterAtEveryQualityLevel) {
  for (int q = 0; q < 3; ++q) {
    SCOPED_TRACE("quality " + std::to_string(q));
    gametest::FreshEngine("look");
    eng::Screen::SetResolution(kW, kH);
    eng::QualitySettings::SetQualityLevel(q);
    ASSERT_TRUE(gametest::LoadScene("House_1"));
    gametest::Seconds(0.5);
    eng::UiDrawList screen, world;
    eng::CanvasRenderer::Build(screen, world);
    Box panel;
    for (const auto& v : screen.vertices)
      if (IsPanelFill(v)) panel.Add(v.x, v.y);
    ASSERT_GT(panel.n, 0) << "the task panel is drawn";
    // Screen pixels with the origin at the bottom left: the top-left quarter is x < W/2, y > H/2.
    EXPECT_GE(panel.x0, 0);
    EXPECT_LE(panel.x1, kW / 2.0f);
    EXPECT_GE(panel.y0, kH / 2.0f);
    EXPECT_LE(panel.y1, kH);
    // Compact: well under a tenth of the screen.
    EXPECT_LT((panel.x1 - panel.x0) * (panel.y1 - panel.y0), kW * kH * 0.1f);
  }
  eng::QualitySettings::SetQualityLevel(2);
  eng::Engine::Shutdown();
}

TEST(JobSceneLook, TheRoomIsDrawnAtEveryQualityLevel) {
  std::string err;
  gametest::FreshEngine("look-gpu");
  if (!eng::Renderer::InitOffscreen(320, 180, &err)) GTEST_SKIP() << "no offscreen GL context: " << err;
  eng::Renderer::Install();
  for (int q = 0; q < 3; ++q) {
    SCOPED_TRACE("quality " + std::to_string(q));
    gametest::FreshEngine("look-gpu");
    eng::QualitySettings::SetQualityLevel(q);
    ASSERT_TRUE(gametest::LoadScene("House_1"));
    gametest::Frames(30);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(eng::Renderer::ReadPixels(px, w, h));
    ASSERT_EQ(w * h * 4, static_cast<int>(px.size()));
    // Not one flat colour: the lower half (furniture and floor) varies, and it is neither black
    // nor washed out.
    double s = 0, s2 = 0;
    int n = 0;
    for (int y = h / 2; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        double l = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
        s += l, s2 += l * l, ++n;
      }
    double mean = s / n, var = s2 / n - mean * mean;
    EXPECT_GT(mean, 0.08);
    EXPECT_LT(mean, 0.92);
    EXPECT_GT(var, 0.002) << "mean " << mean;
  }
  eng::QualitySettings::SetQualityLevel(2);
  eng::Renderer::Shutdown();
  eng::Engine::Shutdown();
}
