#include "UiTestSupport.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Mask.h"

using namespace eng;
using namespace uitest;

namespace {

struct Clicks {
  std::vector<std::string> log;
  void Watch(Button* b) {
    b->onClick.AddListener([this, b] { log.push_back(b->gameObject()->name); });
  }
};

}  // namespace

TEST_F(UiFixture, ClickGoesToTheTopmostTarget) {
  Clicks clicks;
  Button* back = MakeButton("Back", canvas, {0, 0}, {200, 200});
  Button* front = MakeButton("Front", canvas, {50, 0}, {200, 200});  // later sibling draws on top
  clicks.Watch(back);
  clicks.Watch(front);
  ClickAt({640 + 60, 360});   // both
  ClickAt({640 - 90, 360});   // only the back one
  EXPECT_EQ(clicks.log, (std::vector<std::string>{"Front", "Back"}));

  // A canvas with a higher sorting order is on top whatever its place in the scene.
  GameObject* top = MakeCanvas("Top", 5);
  Button* cover = MakeButton("Cover", top, {0, 0}, {1280, 720});
  clicks.Watch(cover);
  canvas->transform()->SetAsLastSibling();
  ClickAt({640 + 60, 360});
  EXPECT_EQ(clicks.log.back(), "Cover");

  // A graphic that is not a pointer target is skipped.
  cover->GetComponent<Image>()->raycastTarget = false;
  ClickAt({640 + 60, 360});
  EXPECT_EQ(clicks.log.back(), "Front");

  // Moving a sibling to the end brings it to the top; a disabled graphic takes no pointers.
  back->transform()->SetAsLastSibling();
  ClickAt({640 + 60, 360});
  EXPECT_EQ(clicks.log.back(), "Back");
  back->GetComponent<Image>()->SetEnabled(false);
  ClickAt({640 + 60, 360});
  EXPECT_EQ(clicks.log.back(), "Front");
}

TEST_F(UiFixture, HandlersMayDestroyButtonsWhileEventsRun) {
  Button* a = MakeButton("A", canvas, {0, 0}, {200, 200});
  Button* b = MakeButton("B", canvas, {0, 0}, {100, 100});  // on top of A
  Ref<GameObject> aRef(a->gameObject());
  int aClicks = 0;
  a->onClick.AddListener([&] { ++aClicks; });
  b->onClick.AddListener([b] { GameObject::DestroyImmediate(b->gameObject()); });
  ClickAt({640, 360});
  ClickAt({640, 360});  // B is gone: A gets it
  EXPECT_EQ(aClicks, 1);
  a->onClick.AddListener([a] { GameObject::Destroy(a->gameObject()); });
  ClickAt({640, 360});
  Frames(1);
  EXPECT_FALSE(aRef);
  ClickAt({640, 360});
  EXPECT_EQ(aClicks, 2);
}

struct GroupCase {
  const char* name;
  bool interactable, blocksRaycasts;
  const char* expected;  // "" when no button fires
};

class GroupInput : public UiFixture, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupInput, GroupsBlockOrLetThroughLikeTheEngine) {
  const GroupCase& c = GetParam();
  Clicks clicks;
  Button* behind = MakeButton("Behind", canvas, {0, 0}, {400, 400});
  GameObject* panel = MakeRect("Controls", canvas, {0, 0}, {300, 300});
  auto* group = panel->AddComponent<CanvasGroup>();
  Button* inside = MakeButton("Inside", panel, {0, 0}, {100, 100});
  clicks.Watch(behind);
  clicks.Watch(inside);
  group->interactable = c.interactable;
  group->blocksRaycasts = c.blocksRaycasts;
  ClickAt({640, 360});
  EXPECT_EQ(clicks.log.empty() ? "" : clicks.log.back(), std::string(c.expected)) << c.name;
  EXPECT_EQ(inside->IsInteractable(), c.interactable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupInput,
    ::testing::Values(GroupCase{"open", true, true, "Inside"},
                      // Not interactable: the press is caught by the button, which ignores it.
                      GroupCase{"not interactable", false, true, ""},
                      // Not blocking: the pointer passes through to what lies behind.
                      GroupCase{"not blocking", true, false, "Behind"},
                      GroupCase{"neither", false, false, "Behind"}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(UiFixture, GroupIgnoringItsParentsRestoresInput) {
  GameObject* outer = MakeRect("Outer", canvas, {0, 0}, {300, 300});
  outer->AddComponent<CanvasGroup>()->interactable = false;
  GameObject* inner = MakeRect("Inner", outer, {0, 0}, {200, 200});
  auto* g = inner->AddComponent<CanvasGroup>();
  Button* b = MakeButton("B", inner, {0, 0}, {100, 100});
  EXPECT_FALSE(b->IsInteractable());
  g->ignoreParentGroups = true;
  EXPECT_TRUE(b->IsInteractable());
  outer->GetComponent<CanvasGroup>()->alpha = 0.5f;
  g->alpha = 0.5f;
  EXPECT_FLOAT_EQ(CanvasGroup::GroupAlpha(b->gameObject()), 0.5f);
}

TEST_F(UiFixture, NonInteractableButtonIgnoresClicksAndShieldsWhatIsBehind) {
  Clicks clicks;
  Button* behind = MakeButton("Behind", canvas, {0, 0}, {400, 400});
  Button* b = MakeButton("B", canvas, {0, 0}, {100, 100});
  clicks.Watch(behind);
  clicks.Watch(b);
  b->interactable = false;
  ClickAt({640, 360});
  EXPECT_TRUE(clicks.log.empty());
  b->interactable = true;
  ClickAt({640, 360});
  EXPECT_EQ(clicks.log, (std::vector<std::string>{"B"}));
  // A click needs press and release on the same object.
  InputScript::Drag({640, 360}, {640 + 150, 360}, 1);
  Frames(3);
  EXPECT_EQ(clicks.log.size(), 1u);
}

TEST_F(UiFixture, RewiringKeepsSceneDataCallsAndRunsTheLastListener) {
  Button* b = MakeButton("Btn", canvas, {0, 0}, {100, 100});
  std::vector<std::string> log;
  b->onClick.AddPersistentCall({"Sound:MusicManager.BtnClickSound", [&] { log.push_back("scene"); }});
  b->onClick.AddListener([&] { log.push_back("old"); });
  // The context-button wiring: remove every listener, add the new action.
  b->onClick.RemoveAllListeners();
  b->onClick.AddListener([&] { log.push_back("new"); });
  EXPECT_EQ(b->onClick.persistentCount(), 1);
  EXPECT_EQ(b->onClick.listenerCount(), 1);
  ClickAt({640, 360});
  EXPECT_EQ(log, (std::vector<std::string>{"scene", "new"}));

  // A listener that rewires the button during the click takes effect on the next click.
  log.clear();
  b->onClick.RemoveAllListeners();
  b->onClick.AddListener([&] {
    log.push_back("first");
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([&] { log.push_back("second"); });
  });
  ClickAt({640, 360});
  ClickAt({640, 360});
  EXPECT_EQ(log, (std::vector<std::string>{"scene", "first", "scene", "second"}));
}

TEST_F(UiFixture, SelectionChangesOnPressAndIsSetWhenTheClickRuns) {
  Button* a = MakeButton("A", canvas, {-200, 0}, {100, 100});
  Button* b = MakeButton("B", canvas, {200, 0}, {100, 100});
  GameObject* seenInClick = nullptr;
  a->onClick.AddListener([&] { seenInClick = EventSystem::current->currentSelectedGameObject(); });
  ClickAt({440, 360});
  EXPECT_EQ(seenInClick, a->gameObject());
  EXPECT_EQ(events->currentSelectedGameObject(), a->gameObject());
  EXPECT_EQ(a->currentSelectionState(), SelectionState::Selected);
  ClickAt({840, 360});
  EXPECT_EQ(events->currentSelectedGameObject(), b->gameObject());
  EXPECT_EQ(a->currentSelectionState(), SelectionState::Normal);
  ClickAt({640, 100});  // empty space
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
  // A button that is not interactable is not selected by a press.
  b->interactable = false;
  ClickAt({840, 360});
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

namespace {

// A card like the slot board's: stops being a pointer target while dragged.
struct Card : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
  std::vector<std::string>* log = nullptr;
  std::vector<Vector2> deltas;
  void OnBeginDrag(PointerEventData&) override {
    log->push_back("begin");
    GetComponent<Image>()->raycastTarget = false;
  }
  void OnDrag(PointerEventData& e) override {
    deltas.push_back(e.delta);
    auto* rt = static_cast<RectTransform*>(transform());
    rt->SetAnchoredPosition(rt->anchoredPosition() + e.delta);
  }
  void OnEndDrag(PointerEventData&) override {
    log->push_back("end");
    GetComponent<Image>()->raycastTarget = true;
  }
};

struct Slot : Component, IDropHandler {
  std::vector<std::string>* log = nullptr;
  GameObject* dropped = nullptr;
  void OnDrop(PointerEventData& e) override {
    log->push_back("drop");
    dropped = e.pointerDrag.Get();
  }
};

}  // namespace

TEST_F(UiFixture, DragDeliversBeginMovesEndAndADropOnTheSlot) {
  std::vector<std::string> log;
  GameObject* slotGo = MakeRect("Slot", canvas, {300, 0}, {120, 120});
  slotGo->AddComponent<Image>();
  auto* slot = slotGo->AddComponent<Slot>();
  slot->log = &log;
  GameObject* cardGo = MakeRect("Card", canvas, {-300, 0}, {100, 100});
  cardGo->AddComponent<Image>();
  auto* card = cardGo->AddComponent<Card>();
  card->log = &log;

  ASSERT_TRUE(InputScript::DragPath("Canvas/Card", "Canvas/Slot", 6));
  Frames(8);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "drop", "end"}));
  EXPECT_EQ(slot->dropped, cardGo);
  ASSERT_EQ(card->deltas.size(), 6u);
  for (Vector2 d : card->deltas) {
    EXPECT_NEAR(d.x, 100, 1e-3f);  // 600 pixels in six moves
    EXPECT_NEAR(d.y, 0, 1e-3f);
  }
  EXPECT_NEAR(RT(cardGo)->anchoredPosition().x, 300, 1e-3f);
  EXPECT_FALSE(InputScript::busy());

  // A drop is delivered only to a target under the pointer.
  log.clear();
  slot->dropped = nullptr;
  InputScript::Drag({940, 360}, {940, 600}, 4);
  Frames(6);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "end"}));
  EXPECT_EQ(slot->dropped, nullptr);
}

TEST_F(UiFixture, MovementBelowTheDragThresholdIsAClick) {
  Clicks clicks;
  Button* b = MakeButton("B", canvas, {0, 0}, {200, 200});
  clicks.Watch(b);
  GameObject* cardGo = b->gameObject();
  std::vector<std::string> log;
  auto* card = cardGo->AddComponent<Card>();
  card->log = &log;
  InputScript::Drag({640, 360}, {645, 360}, 2);
  Frames(4);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(clicks.log.size(), 1u);
  InputScript::Drag({640, 360}, {680, 360}, 2);
  Frames(4);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "end"}));
  // The card stops being a target while dragged, so the release is over nothing: no click.
  EXPECT_EQ(clicks.log.size(), 1u);
}

TEST_F(UiFixture, ScriptedClickByPath) {
  GameObject* panel = MakeRect("Panel", canvas, {100, -100}, {400, 300});
  Button* b = MakeButton("Button", panel, {50, 20}, {120, 40});
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  ASSERT_TRUE(InputScript::Click("Canvas/Panel/Button"));
  Frames(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(events->IsPointerOverGameObject(0));  // the finger has lifted

  std::vector<std::string> errors;
  Log::SetSink([&](LogLevel l, std::string_view s) {
    if (l == LogLevel::Error) errors.emplace_back(s);
  });
  EXPECT_FALSE(InputScript::Click("Canvas/Panel/Missing"));
  panel->SetActive(false);
  EXPECT_FALSE(InputScript::Click("Canvas/Panel/Button"));
  Log::SetSink(nullptr);
  EXPECT_EQ(errors.size(), 2u);
  Frames(2);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, InactiveObjectsAndDisabledCanvasesTakeNoPointers) {
  Clicks clicks;
  Button* behind = MakeButton("Behind", canvas, {0, 0}, {400, 400});
  GameObject* top = MakeCanvas("Top", 1);
  Button* cover = MakeButton("Cover", top, {0, 0}, {400, 400});
  clicks.Watch(behind);
  clicks.Watch(cover);
  cover->gameObject()->SetActive(false);
  ClickAt({640, 360});
  top->GetComponent<Canvas>()->SetEnabled(false);
  cover->gameObject()->SetActive(true);
  ClickAt({640, 360});
  top->GetComponent<Canvas>()->SetEnabled(true);
  ClickAt({640, 360});
  EXPECT_EQ(clicks.log, (std::vector<std::string>{"Behind", "Behind", "Cover"}));
}

TEST_F(UiFixture, WorldSpaceCanvasTakesPointersThroughTheCamera) {
  GameObject* camGo = GameObject::Create("Cam");
  camGo->tag = "MainCamera";
  camGo->AddComponent<Camera>();
  GameObject* world = GameObject::CreateWith<RectTransform>("World");
  world->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
  RT(world)->SetSizeDelta({200, 200});
  world->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
  world->transform()->SetPosition({0, 0, 5});
  Button* b = MakeButton("Sign", world, {0, 0}, {100, 100});
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  ClickAt({640, 360});         // straight ahead: the sign's centre
  ClickAt({640 + 300, 360});   // well beside it
  EXPECT_EQ(clicks, 1);
  // Seen from behind it takes no pointers.
  camGo->transform()->SetPosition({0, 0, 10});
  camGo->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
  ClickAt({640, 360});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, EventSystemIsMadeOnFirstPressWhenTheSceneHasNone) {
  GameObject::DestroyImmediate(events->gameObject());
  EXPECT_FALSE(EventSystem::current);
  Button* b = MakeButton("B", canvas, {0, 0}, {100, 100});
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  ClickAt({640, 360});
  EXPECT_TRUE(EventSystem::current);
  EXPECT_EQ(clicks, 1);
}

// Hit tests straight after a change, with no frame in between, see the change: moves of the
// element or its parent (no layout involved), scale, rotation, size, the target switch, groups
// and masks added, switched off and removed, and a new screen size.
TEST_F(UiFixture, HitTestsSeeEveryChangeAtOnce) {
  GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {400, 400});
  panel->AddComponent<Image>();
  GameObject* item = MakeRect("Item", panel, {100, 0}, {100, 100});
  Image* image = item->AddComponent<Image>();
  Frames(1);
  auto top = [](Vector2 p) {
    GameObject* g = EventSystem::RaycastTop(p).gameObject.Get();
    return g ? g->name : std::string();
  };
  const Vector2 c{640, 360};
  EXPECT_EQ(top(c + Vector2{100, 0}), "Item");
  EXPECT_EQ(top(c + Vector2{149, 49}), "Item");
  EXPECT_EQ(top(c + Vector2{151, 0}), "Panel");
  EXPECT_EQ(top(c + Vector2{201, 0}), "");

  item->transform()->SetLocalPosition({-100, 0, 0});  // a tween's move: no layout change
  EXPECT_EQ(top(c + Vector2{-100, 0}), "Item");
  EXPECT_EQ(top(c + Vector2{100, 0}), "Panel");

  panel->transform()->SetPosition({640 + 300, 360, 0});  // the parent moves the child along
  EXPECT_EQ(top(c + Vector2{200, 0}), "Item");
  EXPECT_EQ(top(c + Vector2{-100, 0}), "");

  item->transform()->SetLocalScale({2, 2, 1});  // 200 x 200 now, centred at x = 840
  EXPECT_EQ(top(c + Vector2{290, 90}), "Item");
  item->transform()->SetLocalScale({1, 1, 1});
  // Turned 45 degrees: a diamond reaching 70.7 along the axes; its old corner is outside.
  item->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 45));
  EXPECT_EQ(top(c + Vector2{200 + 60, 0}), "Item");
  EXPECT_EQ(top(c + Vector2{200 + 45, 45}), "Panel");
  item->transform()->SetLocalRotation(Quaternion::identity());

  RT(item)->SetSizeDelta({300, 100});  // a layout change, not yet laid out
  EXPECT_EQ(top(c + Vector2{200 + 140, 0}), "Item");
  Frames(1);
  EXPECT_EQ(top(c + Vector2{200 + 140, 0}), "Item");
  EXPECT_EQ(top(c + Vector2{200 + 160, 0}), "Panel");
  RT(item)->SetSizeDelta({100, 100});
  Frames(1);

  image->raycastTarget = false;
  EXPECT_EQ(top(c + Vector2{200, 0}), "Panel");
  image->raycastTarget = true;
  EXPECT_EQ(top(c + Vector2{200, 0}), "Item");

  auto* group = panel->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  EXPECT_EQ(top(c + Vector2{200, 0}), "");
  group->SetEnabled(false);
  EXPECT_EQ(top(c + Vector2{200, 0}), "Item");
  group->SetEnabled(true);
  EXPECT_EQ(top(c + Vector2{200, 0}), "");
  GameObject::DestroyImmediate(group);
  EXPECT_EQ(top(c + Vector2{200, 0}), "Item");

  // A mask on the panel clips the part of the item that sticks out of it.
  item->transform()->SetLocalPosition({180, 0, 0});  // spans x 130..230 of the panel's -200..200
  panel->AddComponent<Mask>();
  EXPECT_EQ(top(c + Vector2{300 + 190, 0}), "Item");
  EXPECT_EQ(top(c + Vector2{300 + 210, 0}), "");
  item->transform()->SetLocalPosition({100, 0, 0});

  // The canvas follows the screen: its centre is now (500, 300), the panel 300 to its right.
  Screen::SetResolution(1000, 600);
  EXPECT_EQ(top({800 + 100, 300}), "Item");
  EXPECT_EQ(top({800 - 100, 300}), "Panel");
  EXPECT_EQ(top({940 + 100, 360}), "");
  Screen::Reset();
}
