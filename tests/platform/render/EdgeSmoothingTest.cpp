// The highest level's smooth edges: 4x multisampling on a GPU, an edge filter on a CPU
// rasteriser (where multisampling costs as much again as the shading). Either way a slanted
// edge gets in-between shades and flat areas keep their exact colour.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"

using namespace rendertest;

TEST_F(RenderTest, TheHighLevelSmoothsSlantedEdgesAndLeavesFlatAreasExact) {
  Box("White", {0, 0, 1}, {40, 40, 1}, Material::FromColor(Color::white(), "Unlit"), "Quad");
  GameObject* black = Box("Black", {4, 0, 0}, {8, 40, 1}, Material::FromColor(Color::black(), "Unlit"), "Quad");
  black->transform()->SetLocalEulerAngles({0, 0, 25});  // a slanted edge near the middle
  MakeCamera({0, 0, -5}, {0, 0, 0});
  auto inBetween = [](const Frame& f) {
    int n = 0;
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x) {
        float l = Frame::Luma(f.At(x, y));
        n += l > 0.12f && l < 0.88f;
      }
    return n;
  };
  for (int level : {0, 1, 2}) {
    QualitySettings::SetQualityLevel(level);
    QualitySettings::Level(level).values.renderScale = 1;  // no scaling copy to soften the edge
    Frame f = Render();
    // Far from the edge: pure white on the left, pure black on the right.
    EXPECT_NEAR(Frame::Luma(f.At(20, kH / 2)), 1.0f, 0.004f) << "level " << level;
    EXPECT_NEAR(Frame::Luma(f.At(kW - 20, kH / 2)), 0.0f, 0.004f) << "level " << level;
    // The edge crosses all 180 rows; a hard edge has next to no in-between pixels.
    if (level == 2) EXPECT_GT(inBetween(f), 120) << "level 2";
    else EXPECT_LT(inBetween(f), 40) << "level " << level;
  }
}
