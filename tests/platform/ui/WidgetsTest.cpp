/*
 * Drives sliders, toggles, scroll views, layout groups, fitters, images, text and buttons through
 * a running engine and checks the geometry, values and events that result. The numbers rest on a
 * canvas centred at screen point (640, 360), with one unit per pixel and y growing upwards.
 * Pointer tests script input and step frames; layout tests step a frame before reading rects. Two
 * tests feed JSON to the registered field readers instead, with Sink recording the calls that come
 * out.
 */
#include "UiTestSupport.h"

#include "platform/core/Log.h"
#include "platform/data/Registry.h"
#include "platform/data/RuntimeContext.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/Mask.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/VerticalLayoutGroup.h"

using namespace eng;
using namespace uitest;

namespace {

// Records what scene data binds to value events.
struct Sink : Component {
  VOSTREL_COMPONENT(Sink)
  std::vector<float> values;
  int pings = 0;
  void Take(float v) { values.push_back(v); }
  void Ping() { ++pings; }
};
// The names given here are what the "op" entries in the scene JSON below refer to, so renaming one
// means changing that JSON too.
REGISTER_COMPONENT(Sink).op("Take", &Sink::Take).op("Ping", &Sink::Ping);

// Builds a 400 x 40 slider with its fill inside a stretched area. With anchors from 0 to 1 and
// zero size, the area matches the slider's rect, so the fill's anchors are fractions of the
// slider's full width.
Slider* MakeSlider(GameObject* canvas) {
  GameObject* s = MakeRect("Slider", canvas, {0, 0}, {400, 40});
  s->AddComponent<Image>();
  GameObject* area = MakeRect("Fill Area", s, {0, 0}, {0, 0});
  RT(area)->SetAnchorMin({0, 0});
  RT(area)->SetAnchorMax({1, 1});
  GameObject* fill = MakeRect("Fill", area, {0, 0}, {0, 0});
  // The fill lies over the slider, so it is kept from taking the pointer itself.
  fill->AddComponent<Image>()->raycastTarget = false;
  auto* slider = s->AddComponent<Slider>();
  slider->fillRect = RT(fill);
  return slider;
}

}  // namespace

TEST_F(UiFixture, SliderFollowsThePointerWithinItsRange) {
  Slider* s = MakeSlider(canvas);
  s->minValue = 0;
  s->maxValue = 10;
  s->wholeNumbers = true;
  std::vector<float> seen;
  s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  // The slider spans x 440 to 840, so 740 is 300 / 400 = 0.75 of the way, or 7.5 on the 0 to 10
  // range.
  ClickAt({640 + 100, 360});  // three quarters along
  EXPECT_FLOAT_EQ(s->value(), 8);  // 7.5 rounds to a whole number
  // The drag ends at x 240, 200 px left of the slider's edge, so the value has to stop at the
  // minimum.
  InputScript::Drag({640, 360}, {640 - 400, 360}, 4);  // beyond the left end
  Frames(6);
  EXPECT_FLOAT_EQ(s->value(), 0);
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0);
  EXPECT_EQ(seen.front(), 8);
  EXPECT_EQ(seen.back(), 0);
  s->SetValue(5);
  Frames(1);
  // 5 on a range of 0 to 10 puts the fill's right anchor at 0.5.
  EXPECT_NEAR(s->fillRect->anchorMax().x, 0.5f, 1e-5f);
  size_t notified = seen.size();
  s->SetValueWithoutNotify(50);  // kept raw, read clamped
  EXPECT_FLOAT_EQ(s->value(), 10);
  // The comparison is with the clamped reading: the raw 50 already reads as 10.
  s->SetValue(10);  // no change, no call
  EXPECT_EQ(seen.size(), notified);
}

TEST_F(UiFixture, ValueEventsFromSceneDataPassTheValueOrFixedArguments) {
  Slider* s = MakeSlider(canvas);
  GameObject* target = MakeRect("Target", canvas, {0, 0}, {1, 1});
  auto* sink = target->AddComponent<Sink>();
  const data::TypeInfo* t = data::Registry::Find("Slider");
  ASSERT_NE(t, nullptr);
  data::RuntimeContext ctx;
  // Finds a registered field by name and lets its reader write into the slider. ASSERT_NE leaves
  // only this lambda, not the test, when the field is missing.
  auto read = [&](const char* field, const data::Json& j) {
    void* self = s;
    const data::FieldInfo* f = t->FindField(field, self);
    ASSERT_NE(f, nullptr) << field;
    f->read(self, j, ctx);
  };
  // The value comes before the range in the file; it must not be clamped to the default range.
  read("value", 4);
  read("maxValue", 20);
  EXPECT_FLOAT_EQ(s->value(), 4);
  read("onValueChanged", data::Json::parse(R"([
      {"target": "Canvas/Target", "component": "Sink", "op": "Take"},
      {"target": "Canvas/Target", "op": "Ping"},
      {"target": "Canvas/Target", "op": "Take", "args": [7]}])"));
  s->onValueChanged.AddListener([](float) {});
  // Only listeners added in code go; the three calls read from data must survive.
  s->onValueChanged.RemoveAllListeners();
  EXPECT_EQ(s->onValueChanged.persistentCount(), 3);
  s->SetValue(12);
  // The first call passes on the event's 12 and the third its own fixed 7, in the order they are
  // listed. The second and third entries name no component, yet still reach Sink through their op.
  EXPECT_EQ(sink->values, (std::vector<float>{12, 7}));
  EXPECT_EQ(sink->pings, 1);

  // A call to a missing object is a load error, not a crash.
  EXPECT_THROW(read("onValueChanged", data::Json::parse(R"([{"target": "Canvas/Nowhere", "op": "Take"}])")),
               data::DataError);
}

TEST_F(UiFixture, ToggleFlipsOnClickAndShowsItsCheckmark) {
  GameObject* go = MakeRect("Toggle", canvas, {0, 0}, {60, 60});
  go->AddComponent<Image>();
  GameObject* check = MakeRect("Check", go, {0, 0}, {40, 40});
  auto* mark = check->AddComponent<Image>();
  auto* t = go->AddComponent<Toggle>();
  t->graphic = mark;
  std::vector<bool> seen;
  t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  Frames(1);
  // A new toggle starts on, so the mark is visible before any click and the first click turns it
  // off.
  EXPECT_FLOAT_EQ(mark->canvasAlpha, 1);
  ClickAt({640, 360});
  EXPECT_FALSE(t->isOn());
  EXPECT_FLOAT_EQ(mark->DrawColor().a, 0);
  ClickAt({640, 360});
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(UiFixture, ScrollViewDragsClampsAndReportsNormalizedPosition) {
  GameObject* view = MakeRect("Scroll", canvas, {0, 0}, {300, 400});
  view->AddComponent<Image>();
  view->AddComponent<Mask>();
  GameObject* content = MakeRect("Content", view, {0, 0}, {300, 1000});
  RT(content)->SetAnchorMin({0, 1});
  RT(content)->SetAnchorMax({1, 1});
  RT(content)->SetPivot({0.5f, 1});
  // The width adds to that of the stretched anchors, so it must be 0 here; the 300 given to
  // MakeRect would make the content 600 wide.
  RT(content)->SetSizeDelta({0, 1000});
  // With pivot and anchors at the top edge, y 0 lines the content's top up with the view's top,
  // and a larger y scrolls down. The content overflows the view by 1000 - 400 = 600, which is the
  // full scroll range.
  RT(content)->SetAnchoredPosition({0, 0});
  Button* row = MakeButton("Row", content, {0, -50}, {280, 80});
  RT(row->gameObject())->SetAnchorMin({0.5f, 1});
  RT(row->gameObject())->SetAnchorMax({0.5f, 1});
  int rowClicks = 0;
  row->onClick.AddListener([&] { ++rowClicks; });
  auto* sr = view->AddComponent<ScrollRect>();
  sr->content = RT(content);
  sr->horizontal = false;
  sr->movementType = MovementType::Clamped;
  // Without inertia the content rests where the drag left it, so exact positions can be checked.
  sr->inertia = false;
  Frames(1);
  EXPECT_NEAR(sr->verticalNormalizedPosition(), 1, 1e-4f);  // showing the top

  // Dragging over a row scrolls and does not click it.
  InputScript::Drag({640, 360 + 150}, {640, 360 + 350}, 5);
  Frames(7);
  EXPECT_EQ(rowClicks, 0);
  // The view's top is at y 560 and the row's centre 50 below it, at 510, which is where the drag
  // begins. The pointer moves up 200 px and the content follows one to one.
  EXPECT_NEAR(RT(content)->anchoredPosition().y, 200, 1e-3f);
  EXPECT_NEAR(sr->verticalNormalizedPosition(), 1 - 200.0f / 600.0f, 1e-4f);

  // Clamped at the bottom end.
  InputScript::Drag({640, 360 - 150}, {640, 360 + 2000}, 5);
  Frames(7);
  // The pointer travels 2150 px, far more than the 400 still left to scroll.
  EXPECT_NEAR(RT(content)->anchoredPosition().y, 600, 1e-3f);
  EXPECT_NEAR(sr->verticalNormalizedPosition(), 0, 1e-4f);

  sr->SetVerticalNormalizedPosition(1);
  EXPECT_NEAR(RT(content)->anchoredPosition().y, 0, 1e-3f);

  // The mask: a row scrolled out of the view takes no pointer.
  RT(row->gameObject())->SetAnchoredPosition({0, -450});  // centre 110 px, below the view's bottom at 160
  ClickAt({640, 110});
  EXPECT_EQ(rowClicks, 0);
  RT(row->gameObject())->SetAnchoredPosition({0, -50});
  // The row's centre is back at 560 - 50 = 510, inside the view, so the same kind of click now
  // counts.
  ClickAt({640, 510});
  EXPECT_EQ(rowClicks, 1);
}

TEST_F(UiFixture, VerticalLayoutStacksRowsAndTheFitterGrowsTheList) {
  GameObject* list = MakeRect("List", canvas, {0, 0}, {300, 10});
  auto* layout = list->AddComponent<VerticalLayoutGroup>();
  // The order is left, right, top, bottom: the checks below expect rows 10 in from the side, 300 -
  // 20 = 280 wide, and 5 below the list's top.
  layout->padding = {10, 10, 5, 5};
  layout->spacing = 4;
  layout->childControlWidth = true;
  layout->childForceExpandHeight = false;
  list->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
  std::vector<GameObject*> rows;
  for (int i = 0; i < 3; ++i) rows.push_back(MakeRect("Row" + std::to_string(i), list, {0, 0}, {50, 40}));
  // This overrides the row's own height of 40; the rows without a LayoutElement keep theirs even
  // though the layout controls heights.
  rows[1]->AddComponent<LayoutElement>()->preferredHeight = 60;
  layout->childControlHeight = true;
  GameObject* hidden = MakeRect("Hidden", list, {0, 0}, {50, 40});
  hidden->SetActive(false);
  Frames(1);
  // The sum is 158; the inactive row adds neither its height nor a gap.
  EXPECT_NEAR(RT(list)->rect().height, 5 + 40 + 4 + 60 + 4 + 40 + 5, 1e-3f);
  Rect top = RT(list)->ScreenRect();
  Rect r0 = RT(rows[0])->ScreenRect(), r1 = RT(rows[1])->ScreenRect(), r2 = RT(rows[2])->ScreenRect();
  EXPECT_NEAR(r0.x, top.x + 10, 1e-3f);
  EXPECT_NEAR(r0.width, 280, 1e-3f);
  // A rect's y is its lower edge, so the top is y + height.
  EXPECT_NEAR(r0.y + r0.height, top.y + top.height - 5, 1e-3f);
  EXPECT_NEAR(r1.height, 60, 1e-3f);
  EXPECT_NEAR(r1.y + r1.height, r0.y - 4, 1e-3f);
  EXPECT_NEAR(r2.y + r2.height, r1.y - 4, 1e-3f);

  // Hiding a row closes the gap on the next frame, and the list shrinks.
  rows[1]->SetActive(false);
  Frames(1);
  EXPECT_NEAR(RT(list)->rect().height, 5 + 40 + 4 + 40 + 5, 1e-3f);
  Rect top2 = RT(list)->ScreenRect();
  // Row 2 moves up into row 1's place, with its top 5 + 40 + 4 = 49 below the list's top.
  EXPECT_NEAR(RT(rows[2])->ScreenRect().y + 40, top2.y + top2.height - 5 - 40 - 4, 1e-3f);
}

TEST_F(UiFixture, AspectFitterAndNativeSize) {
  GameObject* frame = MakeRect("Frame", canvas, {0, 0}, {400, 400});
  GameObject* pic = MakeRect("Pic", frame, {0, 0}, {10, 10});
  auto* fit = pic->AddComponent<AspectRatioFitter>();
  fit->aspectMode = AspectMode::FitInParent;
  fit->aspectRatio = 1.8f;
  Frames(1);
  EXPECT_NEAR(RT(pic)->rect().width, 400, 1e-3f);
  // At 1.8 the width fills the 400 px parent and the height follows as about 222; the other way
  // round the width would be 720 and stick out.
  EXPECT_NEAR(RT(pic)->rect().height, 400 / 1.8f, 1e-3f);
  fit->SetAspectRatio(1.0f);
  // SetAspectRatio takes effect at once, with no frame stepped in between.
  EXPECT_NEAR(RT(pic)->rect().height, 400, 1e-3f);

  auto tex = std::make_shared<Texture>(64, 32);
  GameObject* icon = MakeRect("Icon", canvas, {0, 0}, {10, 10});
  auto* img = icon->AddComponent<Image>();
  uint32_t v = img->version;
  img->SetSprite(Sprite::Create(tex, {0, 0, 64, 32}));
  EXPECT_GT(img->version, v);
  img->SetNativeSize();
  EXPECT_NEAR(RT(icon)->rect().width, 64, 1e-3f);
  EXPECT_NEAR(RT(icon)->rect().height, 32, 1e-3f);
  img->SetFillAmount(1.5f);
  EXPECT_FLOAT_EQ(img->fillAmount, 1);
}

TEST_F(UiFixture, AlphaTestedImageMissesTransparentTexels) {
  auto tex = std::make_shared<Texture>(2, 1, Color{1, 1, 1, 1});
  // The left texel stays opaque and the right one becomes fully transparent.
  tex->SetPixel(1, 0, Color{1, 1, 1, 0});
  tex->filterPoint = true;
  Button* b = MakeButton("B", canvas, {0, 0}, {200, 100});
  auto* img = b->GetComponent<Image>();
  img->SetSprite(Sprite::Create(tex, {0, 0, 2, 1}));
  img->alphaHitTestMinimumThreshold = 0.5f;
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  // The button spans x 540 to 740, so 560 falls on the opaque half and 720 on the transparent one,
  // whose alpha 0 is under the 0.5 threshold.
  ClickAt({640 - 80, 360});
  ClickAt({640 + 80, 360});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, TextBumpsItsVersionOnlyOnChange) {
  GameObject* go = MakeRect("Label", canvas, {0, 0}, {100, 30});
  auto* t = go->AddComponent<Text>();
  uint32_t v = t->version;
  t->SetText("PICK");
  EXPECT_EQ(t->text(), "PICK");
  EXPECT_EQ(t->version, v + 1);
  t->SetText("PICK");
  EXPECT_EQ(t->version, v + 1);
  t->SetFontSize(20);
  EXPECT_EQ(t->version, v + 2);
}

TEST_F(UiFixture, ButtonRegistrationReadsSceneCalls) {
  Button* b = MakeButton("B", canvas, {0, 0}, {100, 100});
  GameObject* target = MakeRect("Target", canvas, {0, 0}, {1, 1});
  auto* sink = target->AddComponent<Sink>();
  const data::TypeInfo* t = data::Registry::Find("Button");
  ASSERT_NE(t, nullptr);
  data::RuntimeContext ctx;
  for (auto [k, v] : {std::pair{"interactable", data::Json(false)},
                      std::pair{"onClick", data::Json::parse(R"([{"target": "Canvas/Target", "op": "Ping"}])")}}) {
    void* self = b;
    const data::FieldInfo* f = t->FindField(k, self);
    ASSERT_NE(f, nullptr) << k;
    f->read(self, v, ctx);
  }
  EXPECT_FALSE(b->interactable);
  // The data has just switched the button off, so it must be on again before the click can count.
  b->interactable = true;
  // The call bound from data stays, so the click still pings once.
  b->onClick.RemoveAllListeners();
  ClickAt({640, 360});
  EXPECT_EQ(sink->pings, 1);
}
