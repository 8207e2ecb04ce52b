// The runner's general look into the game: inspect and "@PATH:KEY" values in expect and
// wait-until, expect-not, numeric comparisons, the log since the script began, the time scale,
// and what the platform reports (memory, focus). Played against the real "House_1".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "game/support/GameTestSupport.h"
#include "game/support/RunScript.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/device/DeviceInfo.h"

namespace {

// Records the focus changes the components of a level are told about.
class FocusProbe : public eng::Component {
 public:
  // Gets one entry per call in order of arrival, so a repeated or swapped focus change would show
  // up in the comparison as well as a missing one.
  std::vector<bool> seen;
  void OnApplicationFocus(bool focused) override { seen.push_back(focused); }
};

// Gives each test a fresh engine with the level loaded. The runner and the collected output last
// for the whole test, so a second Play adds to what the first one printed.
struct Inspect : ::testing::Test {
  std::vector<std::string> out;
  ScenarioRunner runner;

  void SetUp() override {
    gametest::FreshEngine("inspect");
    runner.SetOutput([this](const std::string& l) { out.push_back(l); });
    ASSERT_TRUE(gametest::LoadScene("House_1"));
  }
  // The memory override is static, not part of the runner, so it is dropped here even when a
  // script stops before its own "device memory real".
  void TearDown() override {
    eng::DeviceInfo::SetMemoryOverrideMB(std::nullopt);
    eng::Engine::Shutdown();
  }
  // A script that fails to load is recorded with EXPECT, because ASSERT cannot be used in a
  // function that returns a value. The default cap of 3600 frames is one minute at 60 frames a
  // second. The name "t.txt" is what the failure texts begin with.
  int Play(const std::string& script, int maxFrames = 60 * 60) {
    std::string err;
    EXPECT_TRUE(runner.LoadText(script, "t.txt", err)) << err;
    return gametest::RunScript(runner, maxFrames);
  }
};

TEST_F(Inspect, ReadsObjectStateAndRegisteredFieldsOfAnyComponent) {
  // After the colon comes either the object's own state (active, layer, parent) or
  // Component.field, and a number steps into a list: position.2 is z, and taskList.0.subTask.1 is
  // the second subtask of the first task. A component that does not exist reads as null instead of
  // stopping the script. The near, above and below lines check the same band around z = -2, from
  // -2.05 to -1.95.
  ASSERT_EQ(Play("wait 0.5\n"
                 "expect @Props/Dustbin:TrashBin.trashParticles Props/Dustbin/Particles\n"
                 "expect @Props/Dustbin/Particles:active false\n"
                 "expect-not @Props/Dustbin/Particles:active true\n"
                 "expect @Props/Dustbin:layer 9\n"
                 "expect @Canvas/PausePanel:parent Canvas\n"
                 "expect \"@Player/Head/Main Camera:Camera.fieldOfView\" 60\n"
                 "expect @Managers:TaskManager.taskList.0.subTask.1.taskMainEnum THROW_GARBAGE\n"
                 "expect @Managers:TaskManager.taskList.0.subTask.0.completedProgress 6\n"
                 "expect @Props/Dustbin:components TrashBin\n"
                 "expect @Props/Dustbin:Nothing.here null\n"
                 "expect-near @Player:position.2 -2 0.05\n"
                 "expect-above @Player:position.2 -2.05\n"
                 "expect-below @Player:position.2 -1.95\n"
                 "inspect \"Player/Head/Main Camera\" Camera.farClipPlane\n"
                 "inspect Props/Dustbin\n"
                 // Picking the dustbin up moves it under the camera: wait-until sees it there, not at its old path.
                 "go Props/Dustbin\n"
                 "press 2\n"
                 "wait-until \"@Player/Head/Main Camera/Dustbin:parent\" \"Player/Head/Main Camera\" 5\n"
                 "expect @Props/Dustbin null\n"
                 "expect @Managers:GameManager.isPicked true\n"),
            0)
      << runner.FailureText();
  // Only the two inspect commands print; passing expectations stay silent. This has to be an
  // ASSERT, since the lines below index into the list.
  ASSERT_EQ(out.size(), 2u);
  // Both sides are parsed first, so key order and spacing do not matter, and 100 would equal
  // 100.0.
  EXPECT_EQ(nlohmann::json::parse(out[0]),
            nlohmann::json::parse(R"({"inspect": "Player/Head/Main Camera:Camera.farClipPlane", "value": 100.0})"));
  // This line was printed before the script picked the dustbin up, so it still shows the old path,
  // although the object hangs under the camera by now.
  auto bin = nlohmann::json::parse(out[1]);
  EXPECT_EQ(bin["inspect"], "Props/Dustbin");
  EXPECT_EQ(bin["value"]["path"], "Props/Dustbin");
  EXPECT_EQ(bin["value"]["active"], true);
  EXPECT_EQ(bin["value"]["Rigidbody"]["enabled"], true);
  // References to other objects are written as their paths, and a list of references as an array
  // of paths.
  EXPECT_EQ(bin["value"]["TrashBin"]["trashItemTarget"],
            nlohmann::json::parse(R"(["Props/Dustbin/Above", "Props/Dustbin/Inside"])"));
  EXPECT_NEAR(bin["value"]["position"][0].get<double>(), -2.8, 0.05);
}

// Each failing line and what it says.
struct Failing {
  const char* script;
  const char* failure;  // the start of the failure text
};

TEST_F(Inspect, FailuresSayWhatWasFound) {
  // The cases mark the edges of the checks. The bounds are strict, so layer 8 is not below 8; a
  // negative tolerance is refused like a word would be; a missing object reads as null and fails
  // as "not a number". The expect-near text ends after "is " because the exact position that
  // follows is not fixed here.
  const Failing cases[] = {
      {"expect-not @Props/Dustbin/Particles:active false\n", "t.txt:1: expect-not: @Props/Dustbin/Particles:active is false"},
      {"expect-near @Player:position.2 -3 0.1\n", "t.txt:1: expect-near: @Player:position.2 is "},
      {"expect-above @Player:layer 20\n", "t.txt:1: expect-above: @Player:layer is 8 (wanted above 20)"},
      {"expect-below @Player:layer 8\n", "t.txt:1: expect-below: @Player:layer is 8 (wanted below 8)"},
      {"expect-above @Player:layer x\n", "t.txt:1: expect-above: not a number: x"},
      {"expect-near @Player:layer 8 -1\n", "t.txt:1: expect-near: not a number: -1"},
      {"expect-above @Nowhere:layer 1\n", "t.txt:1: expect-above: @Nowhere:layer is null, not a number"},
      {"expect-above @Player:name 1\n", "t.txt:1: expect-above: @Player:name is Player, not a number"},
      {"inspect Nowhere\n", "t.txt:1: inspect: no object \"Nowhere\""},
      {"expect-log \"no such line\"\n", "t.txt:1: expect-log: no log line of 0 matches no such line"},
      {"expect-log \"(\"\n", "t.txt:1: expect-log: bad pattern ("},
      {"call \"Player/Head/Main Camera\" PhysicsPickup.Picked_Item\nexpect-no-log \"nothing addressed\"\n",
       "t.txt:2: expect-no-log: a log line matches nothing addressed: PhysicsPickup: nothing addressed to pick up"},
      {"time-scale -1\n", "t.txt:1: time-scale: not a factor from 0 to 100: -1"},
      {"device memory lots\n", "t.txt:1: device: not a number of megabytes: lots"},
      {"device battery 5\n", "t.txt:1: device: only \"memory\" can be set"},
      {"focus sideways\n", "t.txt:1: focus: lost or gained, not sideways"},
  };
  for (const Failing& f : cases) {
    // The cases share one runner and go on after a mismatch, so the script text is attached to
    // tell which of them failed.
    SCOPED_TRACE(f.script);
    EXPECT_EQ(Play(f.script), 1);
    // Searching backwards from position 0 can match only at the very start, so 0 means the text
    // begins with the expected words, and anything else gives npos.
    EXPECT_EQ(runner.FailureText().rfind(f.failure, 0), 0u) << runner.FailureText();
  }
}

TEST_F(Inspect, LogTimeScaleMemoryAndFocus) {
  // Attached before the script runs, so that it is there when the focus commands are played.
  auto* probe = eng::GameObject::Find("Managers")->AddComponent<FocusProbe>();
  // While the time scale is 0, game time stands still and a plain "wait" would not end;
  // "wait-real" still gets past it. The log patterns are regular expressions, so ^ ties a match to
  // the start of a line.
  ASSERT_EQ(Play("call \"Player/Head/Main Camera\" PhysicsPickup.Picked_Item\n"
                 "expect-log \"^PhysicsPickup: nothing addressed\"\n"
                 "expect-no-log \"^E \"\n"
                 "time-scale 0\n"
                 "wait-real 0.5\n"
                 "expect timeScale 0\n"
                 "time-scale 0.5\n"
                 "device memory 1024\n"
                 "focus lost\n"
                 "focus gained\n"),
            0)
      << runner.FailureText();
  // Read after the script has ended: the last scale it set, 0.5, stays in force, and so does the
  // memory figure below.
  EXPECT_FLOAT_EQ(eng::Time::timeScale, 0.5f);
  EXPECT_EQ(eng::DeviceInfo::SystemMemoryMB(), 1024);
  // Exactly two changes, lost and then gained; loading and playing the level must not add any of
  // their own.
  EXPECT_EQ(probe->seen, (std::vector<bool>{false, true}));

  // A new script starts with an empty log.
  EXPECT_EQ(Play("expect-no-log \"nothing addressed\"\ndevice memory real\n"), 0) << runner.FailureText();
  EXPECT_NE(eng::DeviceInfo::SystemMemoryMB(), 1024);
}

}  // namespace
