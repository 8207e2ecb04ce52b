// UI geometry without a GPU: image fills, slices and tiles, and what the canvas walk emits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/render/Font.h"
#include "platform/render/Sprite.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

using namespace eng;

namespace {

using rendertest::RT;

// Sums half the absolute cross product of two edges for each triple of points. Winding therefore
// does not matter, but overlapping triangles count twice, so a result equal to the expected area
// also speaks against doubled pieces.
float Area(const std::vector<Vector2>& t) {
  float a = 0;
  // Written as i + 2 < size because size() - 2 would wrap around for an empty list; an empty fill
  // gives 0.
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    Vector2 u = t[i + 1] - t[i], v = t[i + 2] - t[i];
    a += std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
  }
  return a;
}

// Each triangle's centre, the mean of its corners, is weighted by its area, so the way a shape is
// cut into triangles does not shift the result. With no area at all the division is skipped.
Vector2 Centroid(const std::vector<Vector2>& t) {
  Vector2 c;
  float total = 0;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    Vector2 u = t[i + 1] - t[i], v = t[i + 2] - t[i];
    float a = std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
    c += (t[i] + t[i + 1] + t[i + 2]) * (a / 3);
    total += a;
  }
  return total > 0 ? c / total : c;
}

// Every test starts from a fresh engine with one empty scene and a root canvas. The scene is
// created before the canvas object, and the screen is reset because one test sets its own
// resolution.
class CanvasGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
    Screen::Reset();
    canvas = GameObject::CreateWith<RectTransform>("Canvas");
    canvas->AddComponent<Canvas>();
  }
  void TearDown() override { Engine::Shutdown(); }

  // A 100 x 100 element centred on the canvas (local rect -50..50).
  Image* MakeImage() {
    GameObject* go = GameObject::CreateWith<RectTransform>("Image");
    go->transform()->SetParent(canvas->transform(), false);
    RT(go)->SetSizeDelta({100, 100});
    return go->AddComponent<Image>();
  }

  GameObject* canvas = nullptr;
};

// What an origin number means depends on the method: in the cases below 0 is left for Horizontal
// but bottom for Radial360, where 2 is top.
struct FillCase {
  const char* name;
  FillMethod method;
  int origin;
  bool clockwise;
  float amount;
  float area;        // share of the rectangle
  Vector2 centroid;  // of the filled part, local units (NAN: not checked)
};

TEST_F(CanvasGeometryTest, FilledImagesCoverTheirShare) {
  const float N = NAN;
  // Centroids follow from the -50..50 rectangle. Horizontal 0.3 from the left covers x -50..-20,
  // so its centre is -35; vertical 0.25 from the top covers y 25..50, centre 37.5; a clockwise
  // quarter from the bottom is the lower-left quadrant, centre (-25, -25).
  const FillCase cases[] = {
      {"empty", FillMethod::Radial360, 0, true, 0, 0, {N, N}},
      {"full", FillMethod::Radial360, 0, true, 1, 1, {0, 0}},
      {"horizontal from left", FillMethod::Horizontal, 0, true, 0.3f, 0.3f, {-35, 0}},
      {"horizontal from right", FillMethod::Horizontal, 1, true, 0.5f, 0.5f, {25, 0}},
      {"vertical from top", FillMethod::Vertical, 1, true, 0.25f, 0.25f, {0, 37.5f}},
      // Clockwise from the bottom: down, then left.
      {"radial360 quarter cw", FillMethod::Radial360, 0, true, 0.25f, 0.25f, {-25, -25}},
      {"radial360 quarter ccw", FillMethod::Radial360, 0, false, 0.25f, 0.25f, {25, -25}},
      {"radial360 from top, half", FillMethod::Radial360, 2, true, 0.5f, 0.5f, {25, 0}},
      {"radial360 three quarters", FillMethod::Radial360, 0, true, 0.75f, 0.75f, {N, N}},
      {"radial90 half from bottom-left", FillMethod::Radial90, 0, true, 0.5f, 0.5f, {N, N}},
      {"radial180 half from bottom", FillMethod::Radial180, 0, true, 0.5f, 0.5f, {-25, 0}},
      {"radial180 half from bottom ccw", FillMethod::Radial180, 0, false, 0.5f, 0.5f, {25, 0}},
  };
  // One image serves all cases, so each case must set every fill field or it would inherit the
  // previous one's.
  Image* img = MakeImage();
  img->type = ImageType::Filled;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
    img->SetFillAmount(c.amount);
    std::vector<Vector2> tri, uv;
    CanvasRenderer::ImageTriangles(*img, 100, tri, uv);
    ASSERT_EQ(tri.size(), uv.size());
    // The full element is 100 x 100 = 10000 square units, so a share of 0.3 must give 3000.
    EXPECT_NEAR(Area(tri), c.area * 10000, 1.0f);
    // NAN never compares equal, even to itself, hence isnan; testing x is enough because the table
    // sets both parts or neither.
    if (!std::isnan(c.centroid.x)) {
      Vector2 m = Centroid(tri);
      EXPECT_NEAR(m.x, c.centroid.x, 0.5f);
      EXPECT_NEAR(m.y, c.centroid.y, 0.5f);
    }
    // Texture coordinates follow the position across the whole sprite.
    for (size_t i = 0; i < tri.size(); ++i) {
      // A partial fill crops the sprite instead of squeezing it: an edge at x = -20 has u = 0.3.
      EXPECT_NEAR(uv[i].x, (tri[i].x + 50) / 100, 1e-4f);
      EXPECT_NEAR(uv[i].y, (tri[i].y + 50) / 100, 1e-4f);
    }
  }
}

TEST_F(CanvasGeometryTest, SlicedImagesKeepTheirBorders) {
  auto tex = std::make_shared<Texture>(32, 32);
  auto sprite = Sprite::Create(tex, {0, 0, 32, 32});
  sprite->borderLeft = sprite->borderRight = sprite->borderBottom = sprite->borderTop = 8;
  Image* img = MakeImage();
  img->sprite = sprite;
  img->type = ImageType::Sliced;
  std::vector<Vector2> tri, uv;
  CanvasRenderer::ImageTriangles(*img, 100, tri, uv);
  // Three by three cells, each of two triangles with three points: 54.
  EXPECT_EQ(tri.size(), 9u * 6);
  EXPECT_NEAR(Area(tri), 10000, 0.5f);
  // The lower-left cell is the border's size and maps onto the border's texels.
  float minX = 1e9f, maxX = -1e9f;
  // Relies on the lower-left cell being emitted first, as the first six points.
  for (int i = 0; i < 6; ++i) {
    minX = std::min(minX, tri[i].x);
    maxX = std::max(maxX, tri[i].x);
  }
  EXPECT_NEAR(maxX - minX, 8, 1e-4f);
  float maxU = 0;
  for (int i = 0; i < 6; ++i) maxU = std::max(maxU, uv[i].x);
  // 8 border texels of 32 give u = 0.25.
  EXPECT_NEAR(maxU, 0.25f, 1e-4f);

  // Without the centre, 8 cells remain. The middle is 100 - 8 - 8 = 84 on a side, leaving 10000 -
  // 7056 = 2944.
  img->fillCenter = false;
  tri.clear();
  uv.clear();
  CanvasRenderer::ImageTriangles(*img, 100, tri, uv);
  EXPECT_EQ(tri.size(), 8u * 6);
  EXPECT_NEAR(Area(tri), 10000 - 84 * 84, 0.5f);
}

TEST_F(CanvasGeometryTest, TiledImagesRepeatAtNativeSize) {
  auto sprite = Sprite::Create(std::make_shared<Texture>(40, 40), {0, 0, 40, 40});
  Image* img = MakeImage();
  img->sprite = sprite;
  img->type = ImageType::Tiled;
  std::vector<Vector2> tri, uv;
  CanvasRenderer::ImageTriangles(*img, 100, tri, uv);
  EXPECT_EQ(tri.size(), 9u * 6);  // 40 + 40 + a 20 strip each way
  // An exact area shows the last 20-unit strips are cut at the edge; whole tiles would cover 120 x
  // 120.
  EXPECT_NEAR(Area(tri), 10000, 0.5f);
}

TEST_F(CanvasGeometryTest, CanvasWalkAppliesGroupAlphaMasksAndText) {
  Screen::SetResolution(400, 300);
  GameObject* panel = GameObject::CreateWith<RectTransform>("Panel");
  panel->transform()->SetParent(canvas->transform(), false);
  RT(panel)->SetSizeDelta({200, 100});
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  panel->AddComponent<Mask>()->showMaskGraphic = false;
  panel->AddComponent<Image>();
  GameObject* child = GameObject::CreateWith<RectTransform>("Child");
  child->transform()->SetParent(panel->transform(), false);
  // Wider than the 200-unit panel on purpose, so the mask has something to clip.
  RT(child)->SetSizeDelta({300, 50});
  Image* img = child->AddComponent<Image>();
  img->color = Color(1, 0, 0, 1);
  GameObject* label = GameObject::CreateWith<RectTransform>("Label");
  label->transform()->SetParent(panel->transform(), false);
  RT(label)->SetSizeDelta({200, 40});
  Text* text = label->AddComponent<Text>();
  text->SetText("Hi");

  UiDrawList screen, world;
  CanvasRenderer::Build(screen, world);
  EXPECT_TRUE(world.empty());
  // The mask's own image is hidden; the child's quad comes first, clipped to the panel.
  ASSERT_GE(screen.commands.size(), 1u);
  const UiDrawCmd& quad = screen.commands[0];
  EXPECT_TRUE(quad.clip);
  // The panel is centred on the 400 x 300 screen: (400 - 200) / 2 = 100 and (300 - 100) / 2 = 100.
  EXPECT_NEAR(quad.clipRect.x, 100, 0.01f);
  EXPECT_NEAR(quad.clipRect.y, 100, 0.01f);
  EXPECT_NEAR(quad.clipRect.width, 200, 0.01f);
  EXPECT_NEAR(quad.clipRect.height, 100, 0.01f);
  const UiVertex& v = screen.vertices[screen.indices[quad.firstIndex]];
  EXPECT_EQ(v.r, 255);
  // 255 * 0.5 = 127.5, so the tolerance accepts either rounding.
  EXPECT_NEAR(v.a, 128, 1);  // group alpha halves it
  // Screen pixels: the child spans 300 units around the centre of a 400-wide screen.
  float minX = 1e9f;
  for (uint32_t i = quad.firstIndex; i < quad.firstIndex + quad.indexCount; ++i)
    minX = std::min(minX, screen.vertices[screen.indices[i]].x);
  // (400 - 300) / 2 = 50 lies left of the clip edge at 100: the vertices keep the full quad, and
  // only the command's rectangle carries the clipping.
  EXPECT_NEAR(minX, 50, 0.01f);

  // Glyph output needs a usable default font, so the text checks are skipped without one.
  if (Font::Default()->valid()) {
    ASSERT_EQ(screen.commands.size(), 2u);
    EXPECT_EQ(screen.commands[1].texture, Font::Default()->atlas());
    EXPECT_EQ(screen.commands[1].indexCount, 2u * 6);  // two glyph quads
  }

  // The second build starts from empty lists.
  size_t n = screen.indices.size();
  CanvasRenderer::Build(screen, world);
  EXPECT_EQ(screen.indices.size(), n);
}

}  // namespace
