// The hint button: markers shown for five seconds of game time while its gauge fills, one
// showing at a time, and the groups by task kind shrinking as markers are removed.
#include <gtest/gtest.h>

#include "platform/data/Registry.h"

#include <string>
#include <vector>

#include "LevelFixture.h"
#include "game/interaction/Hint.h"

namespace leveltest {
namespace {

using gametest::Frames;
using gametest::Seconds;

// Builds the hint button as a level has it: image, button and Hint on one object, the gauge on a
// child. No listener is attached to the button here; a test that presses it adds its own.
struct Hints : LevelFixture {
  Hint* hint = nullptr;
  Button* btn = nullptr;
  Image* gauge = nullptr;
  void SetUp() override {
    LevelFixture::SetUp();
    GameObject* b = Ui("HintBtn", nullptr);
    b->AddComponent<Image>();
    btn = b->AddComponent<Button>();
    GameObject* g = Ui("Gauge", b);
    gauge = g->AddComponent<Image>();
    gauge->type = ImageType::Filled;
    // Full is the gauge's resting state. A showing sets it to 0, fills it over five seconds and
    // leaves it at 1 again.
    gauge->fillAmount = 1;
    hint = b->AddComponent<Hint>();
    hint->hintBtn = btn;
    hint->hintFiller = gauge;
  }
  // Markers start inactive unless asked otherwise, so that an active one proves a showing switched
  // it on.
  static GameObject* Marker(const std::string& name, bool active = false) {
    GameObject* m = GameObject::Create(name);
    m->SetActive(active);
    return m;
  }
  static Hints_Data Group(TaskMainEnum kind, std::vector<GameObject*> markers) {
    Hints_Data g;
    g.taskMainEnum = kind;
    for (GameObject* m : markers) g.hints.push_back(m);
    return g;
  }
  // True for an empty list whatever is asked, so pass at least one marker.
  static bool AllActive(const std::vector<GameObject*>& ms, bool on) {
    for (GameObject* m : ms)
      if (m->activeSelf() != on) return false;
    return true;
  }
};

// Both show operations behave alike; they differ only in the markers they show.
struct ShowCase {
  const char* name;
  // True runs Random_Hud_Activation, which shows the first group of hints_Data; false runs
  // Hint_Activation, which shows the flat list in hints.
  bool fromGroups;
};
struct HintShowing : Hints, ::testing::WithParamInterface<ShowCase> {};

TEST_P(HintShowing, MarkersShowForFiveSecondsWhileTheGaugeFills) {
  std::vector<GameObject*> ms = {Marker("M1"), Marker("M2")};
  std::vector<GameObject*> others = {Marker("O1")};
  if (GetParam().fromGroups) {
    // The second group must stay dark: only the group at the front is current.
    hint->hints_Data = {Group(TaskMainEnum::TILES, ms), Group(TaskMainEnum::PLACEMENT, others)};
  } else {
    for (GameObject* m : ms) hint->hints.push_back(m);
  }
  btn->onClick.AddListener([this] {
    if (GetParam().fromGroups) hint->Random_Hud_Activation();
    else hint->Hint_Activation();
  });
  Frames(1);
  btn->Press();
  EXPECT_TRUE(AllActive(ms, true)) << "at once";
  EXPECT_TRUE(AllActive(others, false));
  EXPECT_FALSE(btn->interactable);
  EXPECT_EQ(gauge->fillAmount, 0);
  Seconds(2.5);
  EXPECT_NEAR(gauge->fillAmount, 0.5f, 0.01f) << "a linear fill";
  // Game time stopped (an ad): the showing waits.
  Time::timeScale = 0;
  // Two minutes' worth of steps would not matter here; with the time scale at 0 the frames pass
  // but the gauge must not move from 0.5.
  Frames(120);
  Time::timeScale = 1;
  EXPECT_NEAR(gauge->fillAmount, 0.5f, 0.01f);
  // 2.5 + 2.4 = 4.9 s of game time, just short of the end; the 0.15 s further down takes it to
  // 5.05 s, just past it.
  Seconds(2.4);
  EXPECT_TRUE(AllActive(ms, true));
  EXPECT_TRUE(hint->IsShowing());
  EXPECT_FALSE(btn->interactable);
  Seconds(0.15);
  EXPECT_TRUE(AllActive(ms, false));
  EXPECT_TRUE(btn->interactable);
  EXPECT_FLOAT_EQ(gauge->fillAmount, 1);
  EXPECT_FALSE(hint->IsShowing());
}

TEST_P(HintShowing, NoSecondShowingStartsWhileOneRuns) {
  std::vector<GameObject*> ms = {Marker("M1")};
  if (GetParam().fromGroups) hint->hints_Data = {Group(TaskMainEnum::TILES, ms)};
  else hint->hints = {ms[0]};
  int presses = 0;
  // Calls both operations in one press. Whichever has markers to show starts, and the other must
  // neither restart it nor end it.
  btn->onClick.AddListener([&] {
    ++presses;
    hint->Random_Hud_Activation();
    hint->Hint_Activation();
  });
  Frames(1);
  btn->Press();
  Seconds(3);
  btn->Press();  // not pressable
  EXPECT_EQ(presses, 1);
  hint->Random_Hud_Activation();  // called directly, as scene data may
  hint->Hint_Activation();
  Seconds(0.1);
  // 3.1 s of 5 s is 0.62. A restart by the direct calls would have put the gauge near 0.02.
  EXPECT_NEAR(gauge->fillAmount, 0.62f, 0.01f) << "the first showing runs on";
  Seconds(2.0);
  EXPECT_FALSE(hint->IsShowing()) << "ended 5 s after the first press";
  EXPECT_TRUE(AllActive(ms, false));
  EXPECT_TRUE(btn->interactable);
  btn->Press();
  EXPECT_EQ(presses, 2);
  EXPECT_TRUE(AllActive(ms, true));
}

// The case name becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Ops, HintShowing,
                         ::testing::Values(ShowCase{"Hint_Activation", false}, ShowCase{"Random_Hud_Activation", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A marker is removed only if both its kind and the marker itself match. A group that loses its
// last marker is erased, which moves the next one to the front and makes it current.
TEST_F(Hints, RemovingMarkersShrinksTheGroupsAndTheNextGroupBecomesCurrent) {
  GameObject* t1 = Marker("T1");
  GameObject* t2 = Marker("T2");
  GameObject* p1 = Marker("P1");
  hint->hints_Data = {Group(TaskMainEnum::TILES, {t1, t2}), Group(TaskMainEnum::PLACEMENT, {p1})};
  hint->Remove_Placed_Items_HUD(p1, TaskMainEnum::TRASH_BIN);  // no group of that kind
  hint->Remove_Placed_Items_HUD(p1, TaskMainEnum::TILES);      // not in that group
  ASSERT_EQ(hint->hints_Data.size(), 2u);
  EXPECT_EQ(hint->hints_Data[0].hints.size(), 2u);
  EXPECT_EQ(hint->hints_Data[1].hints.size(), 1u);

  hint->Remove_Placed_Items_HUD(t1, TaskMainEnum::TILES);
  ASSERT_EQ(hint->hints_Data.size(), 2u);
  hint->Random_Hud_Activation();
  EXPECT_FALSE(t1->activeSelf()) << "removed from the group";
  EXPECT_TRUE(t2->activeSelf());
  EXPECT_FALSE(p1->activeSelf());
  // Lets the five-second showing run out; otherwise the next activation would be ignored as a
  // second one.
  Seconds(5.1);

  hint->Remove_Placed_Items_HUD(t2, TaskMainEnum::TILES);
  ASSERT_EQ(hint->hints_Data.size(), 1u);
  EXPECT_EQ(hint->hints_Data[0].taskMainEnum, TaskMainEnum::PLACEMENT);
  hint->Random_Hud_Activation();
  EXPECT_TRUE(p1->activeSelf());
  EXPECT_FALSE(t2->activeSelf());
  Seconds(5.1);

  hint->Remove_Placed_Items_HUD(p1, TaskMainEnum::PLACEMENT);
  EXPECT_TRUE(hint->hints_Data.empty());
  hint->Random_Hud_Activation();
  EXPECT_FALSE(hint->IsShowing()) << "no group left: nothing shows";
  EXPECT_TRUE(btn->interactable);
  EXPECT_FALSE(p1->activeSelf());
}

// A showing has to remember its own markers. By the time it ends the group is gone, so hiding
// through hints_Data would leave both markers on.
TEST_F(Hints, AGroupEmptiedDuringAShowingStillHidesWhatWasShown) {
  GameObject* t1 = Marker("T1");
  GameObject* early = Marker("AlreadyOn", true);
  hint->hints_Data = {Group(TaskMainEnum::TILES, {t1, early})};
  hint->Random_Hud_Activation();
  hint->Remove_Placed_Items_HUD(t1, TaskMainEnum::TILES);
  hint->Remove_Placed_Items_HUD(early, TaskMainEnum::TILES);
  EXPECT_TRUE(hint->hints_Data.empty());
  Seconds(5.1);
  EXPECT_FALSE(t1->activeSelf());
  EXPECT_FALSE(early->activeSelf()) << "the end hides every marker it showed, on before or not";
}

TEST_F(Hints, TheMarkersRemovalIsBindableFromSceneData) {
  // A scene event names the marker by path and the kind by name, as a task line's completion does.
  GameObject* t1 = Marker("T1", true);
  hint->hints_Data = {Group(TaskMainEnum::TILES, {t1}), Group(TaskMainEnum::PLACEMENT, {Marker("P1")})};
  std::string err;
  // The arguments arrive as text: "T1" is resolved to the object in the scene and "TILES" to the
  // enum value. Removing the group's only marker then erases the group.
  ASSERT_TRUE(eng::data::CallOp(hint, "Remove_Placed_Items_HUD", nlohmann::json::array({"T1", "TILES"}), &err))
      << err;
  ASSERT_EQ(hint->hints_Data.size(), 1u);
  EXPECT_EQ(hint->hints_Data[0].taskMainEnum, TaskMainEnum::PLACEMENT);
}

}  // namespace
}  // namespace leveltest
