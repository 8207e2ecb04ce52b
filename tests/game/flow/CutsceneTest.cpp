// Cut-scenes and scripted triggers: the clock text, the skip with its rewarded ad and event,
// controls and gameplay volume given back, timed scene events. Played against the real office
// (its cut-scene starts when the office opens) through the scenario runner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScenarioRunner.h"
#include "game/flow/DelayTrigger.h"
#include "game/flow/EventTriggers.h"
#include "game/flow/FacadeCalls.h"
#include "game/flow/TimelineManager.h"
#include "game/support/GameTestSupport.h"
#include "game/support/RunScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace {

TEST(CutsceneClock, MinutesAndSecondsOfTimeAndDuration) {
  struct Case {
    double time, duration;
    const char* text;
  } cases[] = {
      {0, 187, "00:00 / 03:07"},    // three minutes seven seconds
      {65.9, 187, "01:05 / 03:07"},  // seconds are cut, not rounded
      {5.7, 90, "00:05 / 01:30"},
      {59.99, 60, "00:59 / 01:00"},
      {60, 60, "01:00 / 01:00"},
      {6005, 6005, "100:05 / 100:05"},  // past 99 minutes the minutes grow a digit
      {-0.5, 10, "00:00 / 00:10"},      // never a negative clock
  };
  for (const Case& c : cases)
    EXPECT_EQ(TimelineManager::ClockText(c.time, c.duration), c.text) << c.time << " of " << c.duration;
}

struct Office : ::testing::Test {
  std::vector<std::string> out;
  ScenarioRunner runner;

  void SetUp() override {
    gametest::FreshEngine("cutscene");
    runner.SetOutput([this](const std::string& l) { out.push_back(l); });
    ASSERT_TRUE(gametest::LoadScene("Office"));
  }
  void TearDown() override { eng::Engine::Shutdown(); }
  int Play(const std::string& script) {
    std::string err;
    EXPECT_TRUE(runner.LoadText(script, "t.txt", err)) << err;
    return gametest::RunScript(runner, 60 * 120);
  }
};

TEST_F(Office, CutscenePlaysWithItsClockHidesTheControlsAndGivesThemBack) {
  ASSERT_EQ(Play("wait 2.3\n"
                 "expect timeline.playing true\n"
                 "expect timeline.name OfficeIntro\n"
                 "expect timeline.skipShown true\n"
                 "expect timeline.clock \"00:02 / 00:09\"\n"
                 "expect @CutsceneUI/DurationPanel:active true\n"
                 // The controls fade out and stop taking touches; the look fades with them.
                 "expect @Canvas/Controls:CanvasGroup.interactable false\n"
                 "expect-near timeline.volumeWeight 0 0.01\n"
                 // The shot drives the main camera.
                 "expect-near \"@Player/Head/Main Camera:position.0\" 2.75 0.5\n"
                 "wait 7.5\n"
                 "expect timeline.playing false\n"
                 "expect @OfficeCutscene:active false\n"
                 "expect @CutsceneUI/DurationPanel:active false\n"
                 "expect @CutsceneUI/SkipBtn:active false\n"
                 "wait 1.2\n"
                 "expect @Canvas/Controls:CanvasGroup.interactable true\n"
                 "expect-near @Canvas/Controls:CanvasGroup.alpha 1 0.01\n"
                 "expect-near timeline.volumeWeight 1 0.01\n"
                 // The camera is back on the player's head, at the desk where the office placed it.
                 "expect-near \"@Player/Head/Main Camera:position.0\" 0 0.05\n"
                 "expect-near \"@Player/Head/Main Camera:position.2\" 0.2 0.05\n"),
            0)
      << runner.FailureText();
}

TEST_F(Office, SkipJumpsToJustBeforeTheEndAsksForARewardedAdAndLogsTheSkip) {
  int rewarded = 0;
  std::vector<std::string> events;
  FacadeCalls::Backend b;
  b.showRewardedAds = [&] { ++rewarded; };
  b.logScreen = [&](const std::string& e) { events.push_back(e); };
  FacadeCalls::SetBackend(b);
  ASSERT_EQ(Play("wait 1\n"
                 "click CutsceneUI/SkipBtn\n"
                 "expect-near timeline.time 8.9 0.05\n"
                 "expect timeline.playing true\n"
                 "wait 0.2\n"
                 "expect timeline.playing false\n"),
            0)
      << runner.FailureText();
  FacadeCalls::SetBackend(FacadeCalls::Defaults());
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(events, std::vector<std::string>{"TimelineSkipVideoAds"});
}

// A scene event run by a delay of game time, twice one second apart: two separate waits.
TEST(DelayTriggerTest, EachCallWaitsOnItsOwn) {
  gametest::FreshEngine("delay");
  ASSERT_TRUE(gametest::LoadScene("Demo"));
  eng::GameObject* go = eng::GameObject::Create("Trigger");
  auto* d = go->AddComponent<DelayTrigger>();
  std::vector<double> fired;
  d->delayEvent.AddListener([&] { fired.push_back(eng::Time::timeD); });
  double t0 = eng::Time::timeD;
  d->TriggerDelay(2);
  gametest::Seconds(1);
  d->TriggerDelay(2);
  gametest::Seconds(0.95);
  EXPECT_TRUE(fired.empty()) << "fired before its delay";
  gametest::Seconds(1.1);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_NEAR(fired[0] - t0, 2, 0.02);
  EXPECT_NEAR(fired[1] - t0, 3, 0.02);
  eng::Engine::Shutdown();
}

TEST(EventTriggersTest, RunAtCreationEachEnableEachDisableAndStart) {
  gametest::FreshEngine("triggers");
  ASSERT_TRUE(gametest::LoadScene("Demo"));
  std::vector<std::string> seen;
  eng::GameObject::SuspendLifecycle();
  eng::GameObject* go = eng::GameObject::Create("T");
  auto* t = go->AddComponent<EventTriggers>();
  t->OnAwakeEvent.AddListener([&] { seen.push_back("awake"); });
  t->OnEnableEvent.AddListener([&] { seen.push_back("enable"); });
  t->OnDisableEvent.AddListener([&] { seen.push_back("disable"); });
  t->OnStartEvent.AddListener([&] { seen.push_back("start"); });
  eng::GameObject::ResumeLifecycle(go);
  gametest::Frames(1);
  go->SetActive(false);
  go->SetActive(true);
  gametest::Frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"awake", "enable", "start", "disable", "enable"}));
  eng::Engine::Shutdown();
}

}  // namespace
