#include "UiTestSupport.h"

#include "platform/core/Transform.h"
#include "platform/data/Registry.h"
#include "platform/data/RuntimeContext.h"

using namespace eng;
using namespace uitest;

namespace {

void ExpectRect(Rect r, Rect want) {
  EXPECT_NEAR(r.x, want.x, 0.01f);
  EXPECT_NEAR(r.y, want.y, 0.01f);
  EXPECT_NEAR(r.width, want.width, 0.01f);
  EXPECT_NEAR(r.height, want.height, 0.01f);
}

struct ScaleCase {
  int w, h;
  float scale;    // expected canvas scale factor
  Rect corner;    // 200 x 100 box pinned 10 units in from the top-right corner
  Rect stretch;   // full-screen box inset 10 units on every side
};

class CanvasScaling : public UiFixture, public ::testing::WithParamInterface<ScaleCase> {};

}  // namespace

// Reference 1280 x 720, matched half way between width and height.
TEST_P(CanvasScaling, RectsFollowTheScreenAndTheScaler) {
  const ScaleCase& c = GetParam();
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1280, 720};
  scaler->matchWidthOrHeight = 0.5f;

  GameObject* corner = MakeRect("Corner", canvas, {-10, -10}, {200, 100});
  RT(corner)->SetAnchorMin({1, 1});
  RT(corner)->SetAnchorMax({1, 1});
  RT(corner)->SetPivot({1, 1});
  RT(corner)->SetAnchoredPosition({-10, -10});
  GameObject* stretch = MakeRect("Stretch", canvas, {0, 0}, {0, 0});
  RT(stretch)->SetAnchorMin({0, 0});
  RT(stretch)->SetAnchorMax({1, 1});
  RT(stretch)->SetOffsetMin({10, 10});
  RT(stretch)->SetOffsetMax({-10, -10});

  Screen::SetResolution(c.w, c.h);
  Frames(1);
  EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), c.scale, 1e-4f);
  ExpectRect(RT(corner)->ScreenRect(), c.corner);
  ExpectRect(RT(stretch)->ScreenRect(), c.stretch);
  // The element keeps its own values; only the screen mapping changed.
  EXPECT_NEAR(RT(corner)->anchoredPosition().x, -10, 1e-3f);
  EXPECT_NEAR(RT(corner)->rect().width, 200, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    TwoScreens, CanvasScaling,
    ::testing::Values(ScaleCase{1280, 720, 1.0f, {1070, 610, 200, 100}, {10, 10, 1260, 700}},
                      ScaleCase{1920, 1080, 1.5f, {1605, 915, 300, 150}, {15, 15, 1890, 1050}},
                      // Portrait: width and height trade places, the blend keeps scale 1.
                      ScaleCase{720, 1280, 1.0f, {510, 1170, 200, 100}, {10, 10, 700, 1260}}));

TEST_F(UiFixture, ScalerSettingsChangedAtRunTimeApplyByTheNextFrame) {
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  GameObject* box = MakeRect("Box", canvas, {100, 0}, {50, 50});
  Frames(1);
  EXPECT_NEAR(RT(box)->ScreenRect().width, 50, 1e-3f);
  scaler->scaleFactor = 2;
  Frames(1);
  EXPECT_NEAR(RT(box)->ScreenRect().width, 100, 1e-3f);
  EXPECT_NEAR(RT(box)->ScreenCenter().x, 640 + 200, 1e-3f);
  scaler->SetEnabled(false);
  Frames(1);
  EXPECT_NEAR(RT(box)->ScreenRect().width, 50, 1e-3f);
}

TEST_F(UiFixture, ScreenResizeKeepsAnchoredPositionsWithoutAQuery) {
  GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {0, 0});
  RT(panel)->SetAnchorMin({0, 0});
  RT(panel)->SetAnchorMax({1, 1});
  GameObject* box = MakeRect("Box", panel, {20, 30}, {40, 40});
  RT(box)->SetAnchorMin({0, 0});
  RT(box)->SetAnchorMax({0, 0});
  RT(box)->SetPivot({0, 0});
  RT(box)->SetAnchoredPosition({20, 30});
  Frames(1);
  EXPECT_NEAR(box->transform()->position().x, 20, 1e-3f);

  Screen::SetResolution(800, 600);
  Frames(1);  // the layout pass re-anchors everything, so plain world reads are current
  EXPECT_NEAR(box->transform()->position().x, 20, 1e-3f);
  EXPECT_NEAR(box->transform()->position().y, 30, 1e-3f);
  EXPECT_NEAR(canvas->transform()->position().x, 400, 1e-3f);
}

TEST_F(UiFixture, APanelHiddenWhileTheScreenChangedShowsWhereItsAnchorsSayOnceShown) {
  // A top-left panel that starts hidden (the level's task panel), shown after the screen size
  // changed: it sits at the top left, not where the old size put it.
  GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {100, 50});
  RT(panel)->SetAnchorMin({0, 1});
  RT(panel)->SetAnchorMax({0, 1});
  RT(panel)->SetPivot({0, 1});
  RT(panel)->SetAnchoredPosition({20, -20});
  panel->SetActive(false);
  Frames(1);
  Screen::SetResolution(800, 600);
  Frames(1);
  panel->SetActive(true);
  EXPECT_NEAR(panel->transform()->position().x, 20, 1e-3f);
  EXPECT_NEAR(panel->transform()->position().y, 600 - 20, 1e-3f);
  Frames(1);
  EXPECT_NEAR(panel->transform()->position().y, 600 - 20, 1e-3f);
}

TEST_F(UiFixture, LocalMovesAndReparentingKeepTheModelConsistent) {
  GameObject* a = MakeRect("A", canvas, {0, 0}, {400, 200});
  RT(a)->SetAnchorMin({0, 0});
  RT(a)->SetAnchorMax({0, 0});
  RT(a)->SetPivot({0, 0});
  RT(a)->SetAnchoredPosition({100, 100});
  GameObject* card = MakeRect("Card", canvas, {5, 7}, {50, 50});

  // A tween moving the local position shows up as the anchored position.
  Vector3 lp = card->transform()->localPosition();
  card->transform()->SetLocalPosition(lp + Vector3{10, 0, 0});
  EXPECT_NEAR(RT(card)->anchoredPosition().x, 15, 1e-3f);

  // Re-parenting without keeping the pose keeps the anchored position.
  card->transform()->SetParent(a->transform(), false);
  EXPECT_NEAR(RT(card)->anchoredPosition().x, 15, 1e-3f);
  EXPECT_NEAR(RT(card)->ScreenCenter().x, 100 + 200 + 15, 1e-3f);

  // Keeping the pose keeps the screen position; the anchored position follows from it.
  Vector2 before = RT(card)->ScreenCenter();
  card->transform()->SetParent(canvas->transform(), true);
  EXPECT_NEAR(RT(card)->ScreenCenter().x, before.x, 1e-3f);
  EXPECT_NEAR(RT(card)->anchoredPosition().x, before.x - 640, 1e-3f);

  // Changing anchors or pivot keeps the anchored position (the rectangle moves).
  RT(card)->SetAnchorMin({0, 0});
  RT(card)->SetAnchorMax({0, 0});
  EXPECT_NEAR(RT(card)->anchoredPosition().x, before.x - 640, 1e-3f);
  EXPECT_NEAR(RT(card)->ScreenCenter().x, before.x - 640, 1e-3f);
}

TEST_F(UiFixture, OffsetsAndSizeWithAnchors) {
  GameObject* e = MakeRect("E", canvas, {0, 0}, {0, 0});
  RT(e)->SetAnchorMin({0, 0});
  RT(e)->SetAnchorMax({1, 0.5f});
  RT(e)->SetOffsetMin({20, 10});
  RT(e)->SetOffsetMax({-20, -10});
  EXPECT_NEAR(RT(e)->rect().width, 1280 - 40, 1e-3f);
  EXPECT_NEAR(RT(e)->rect().height, 360 - 20, 1e-3f);
  EXPECT_NEAR(RT(e)->offsetMin().x, 20, 1e-3f);
  EXPECT_NEAR(RT(e)->offsetMax().y, -10, 1e-3f);
  RT(e)->SetSizeWithCurrentAnchors(1, 100);
  EXPECT_NEAR(RT(e)->rect().height, 100, 1e-3f);
  Vector3 w[4];
  RT(e)->GetWorldCorners(w);
  EXPECT_NEAR(w[0].x, 20, 1e-3f);
  EXPECT_NEAR(w[2].x, 1260, 1e-3f);
}

TEST_F(UiFixture, RectFieldsLoadThroughTheRegistryInAnyOrder) {
  const data::TypeInfo* t = data::Registry::Find("RectTransform");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->kind, data::TypeKind::Transform);
  auto made = t->createComponent();
  ASSERT_NE(dynamic_cast<RectTransform*>(made.get()), nullptr);

  GameObject* e = MakeRect("E", canvas, {0, 0}, {10, 10});
  data::RuntimeContext ctx;
  // anchoredPosition first, anchors after: the anchored position must survive.
  for (auto [k, v] : {std::pair{"anchoredPosition", data::Json::array({-10, -20})},
                      std::pair{"anchorMin", data::Json::array({1, 1})},
                      std::pair{"anchorMax", data::Json::array({1, 1})},
                      std::pair{"pivot", data::Json::array({1, 1})},
                      std::pair{"sizeDelta", data::Json::array({100, 50})}}) {
    void* self = RT(e);
    const data::FieldInfo* f = t->FindField(k, self);
    ASSERT_NE(f, nullptr) << k;
    f->read(self, v, ctx);
  }
  EXPECT_NEAR(RT(e)->ScreenRect().x, 1280 - 10 - 100, 1e-3f);
  EXPECT_NEAR(RT(e)->ScreenRect().y, 720 - 20 - 50, 1e-3f);
}
