// The scenario runner on its own: script checks, waits, settings, and the extension tables.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "game/support/GameTestSupport.h"
#include "game/support/RunScript.h"
#include "platform/storage/SettingsStore.h"

namespace {

// Tests the scenario runner in an empty scene, so that results depend on the script and not on a
// level. A script is first loaded, which refuses unknown commands and wrong argument counts before
// anything runs, and is then played frame by frame, each command either waiting for another frame
// or passing on to the next line. Printed lines collect in a list, while a failing line ends the
// run with exit code 1 and leaves file, line and reason in the failure text. Added commands and
// dump fields are registered on the runner class, not on one runner.
struct Runner : ::testing::Test {
  std::vector<std::string> out;
  ScenarioRunner runner;
  void SetUp() override {
    gametest::FreshEngine("runner");
    eng::SceneManager::CreateEmptyScene("Empty");
    runner.SetOutput([this](const std::string& l) { out.push_back(l); });
  }
  void TearDown() override { eng::Engine::Shutdown(); }
  // The default cap is about 33 seconds of game time at 60 frames a second; tests whose end
  // depends on the wall clock pass a far larger one.
  int Play(int maxFrames = 2000) {
    return gametest::RunScript(runner, maxFrames);
  }
};

struct BadScript {
  // Shared by two suites: one expects this text to be refused on loading, the other expects it to
  // load and then fail when played.
  const char* text;
  // Compared whole, so it includes the script name and the line number.
  const char* error;
};

// The parameter interface is mixed in because Runner is already a test fixture; TestWithParam
// would bring in a second Test base.
struct BadScripts : Runner, ::testing::WithParamInterface<BadScript> {};

TEST_P(BadScripts, AreRefusedWithFileAndLine) {
  std::string err;
  EXPECT_FALSE(runner.LoadText(GetParam().text, "s.txt", err));
  EXPECT_EQ(err, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Scenario, BadScripts,
    ::testing::Values(
        BadScript{"wait 1\njump 3\n", "s.txt:2: unknown command \"jump\""},
        BadScript{"# only a comment\n\npress\n", "s.txt:3: usage: press 1|2  -- click the first or second context button"},
        BadScript{"dump now\n", "s.txt:1: usage: dump  -- print one JSON line with the state of the level"}));

TEST_F(Runner, AMissingFileIsAnError) {
  std::string err;
  EXPECT_FALSE(runner.LoadFile("/nonexistent/script.txt", err));
  EXPECT_EQ(err, "/nonexistent/script.txt: cannot open the script");
}

TEST_F(Runner, WordsSplitOnBlanksKeepQuotedTextAndDropComments) {
  // The quotes themselves are removed, and the blank between them does not split the word.
  EXPECT_EQ(SplitScenarioLine("  expect buttons.0.label \"PICK TRASH\"  # the verb"),
            (std::vector<std::string>{"expect", "buttons.0.label", "PICK TRASH"}));
  // Inside quotes a # is ordinary text, and an empty pair of quotes still counts as a word, so a
  // command can be given an empty argument.
  EXPECT_EQ(SplitScenarioLine("echo \"#1\" \"\""), (std::vector<std::string>{"echo", "#1", ""}));
  EXPECT_TRUE(SplitScenarioLine("   # nothing").empty());
}

TEST_F(Runner, WaitCountsGameTimeOnly) {
  std::string err;
  ASSERT_TRUE(runner.LoadText("wait 1\necho done\n", "s.txt", err)) << err;
  eng::Time::timeScale = 0;
  // Stepped by hand because Play would run on to the end or the cap. At 60 frames a second these
  // 120 frames are two seconds, twice the wait, yet with the time scale at 0 none of it may count.
  for (int i = 0; i < 120; ++i) {
    runner.BeforeFrame();
    eng::Engine::Step(gametest::kFrame);
  }
  EXPECT_TRUE(out.empty());
  eng::Time::timeScale = 1;
  double start = eng::Time::timeD;
  // Carries on with the script loaded above, still at its first line, so the full second is left
  // to wait.
  EXPECT_EQ(Play(), 0);
  // A wait can end only on a frame boundary, hence the tolerance of one and a half frames.
  EXPECT_NEAR(eng::Time::timeD - start, 1.0, 1.5 / 60);
  EXPECT_EQ(out, (std::vector<std::string>{"done"}));
}

TEST_F(Runner, SettingsAreSetReadAndDumped) {
  std::string err;
  // The kind of a value follows from its text: 2 reads back as an integer and prints without
  // quotes, 0.5 reads back as a float, and the quoted name stays one string. A deleted key reads
  // as null, just like one that was never set.
  ASSERT_TRUE(runner.LoadText("setting set Mails 2\nsetting set Volume 0.5\nsetting set Name \"Ann Lee\"\n"
                              "setting get Mails\nsetting get Missing\nexpect settings.Mails 2\n"
                              "expect settings.Name \"Ann Lee\"\nsetting delete Name\nexpect settings.Name null\n",
                              "s.txt", err))
      << err;
  EXPECT_EQ(Play(), 0) << runner.FailureText();
  EXPECT_EQ(eng::SettingsStore::GetInt("Mails"), 2);
  EXPECT_FLOAT_EQ(eng::SettingsStore::GetFloat("Volume"), 0.5f);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], R"({"setting":"Mails","value":2})");
  EXPECT_EQ(out[1], R"({"setting":"Missing","value":null})");
}

TEST_F(Runner, CommandsAndDumpFieldsCanBeAddedFromOutside) {
  int pings = 0;
  // The two numbers are the fewest and the most arguments. The call count includes the current
  // call: on the first it is 1 and the command waits, on the second it is 2 and the script moves
  // on.
  ScenarioRunner::RegisterCommand("ping", 0, 1, "ping [N]  -- test command", [&pings](ScenarioRunner::Call& c) {
    ++pings;
    return c.calls < 2 ? ScenarioRunner::Result::Wait : ScenarioRunner::Result::Next;
  });
  // The function fills in the value it is handed, and both "expect" and "dump" get their answer
  // from it.
  ScenarioRunner::RegisterDumpField("answer", [](nlohmann::json& v) { v = 42; });
  std::string err;
  ASSERT_TRUE(runner.LoadText("ping\nexpect answer 42\ndump\n", "s.txt", err)) << err;
  EXPECT_EQ(Play(), 0) << runner.FailureText();
  EXPECT_EQ(pings, 2);  // called again the next frame while it waits
  ASSERT_EQ(out.size(), 1u);
  auto d = nlohmann::json::parse(out[0]);
  EXPECT_EQ(d["answer"], 42);
  EXPECT_EQ(d["scene"], "Empty");
  EXPECT_TRUE(d["held"].is_null()) << "no level context in this scene";
}

TEST_F(Runner, QuitEndsTheScriptEarly) {
  std::string err;
  ASSERT_TRUE(runner.LoadText("echo a\nquit\necho b\n", "s.txt", err)) << err;
  // Ending early with "quit" counts as success, not as a failure.
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(out, (std::vector<std::string>{"a"}));
}

// Headless frames run faster than the wall clock: what a script waits for on another thread
// (a download) must get the limit in wall-clock time too, not only in frames.
TEST_F(Runner, WaitUntilGivesWorkOnAnotherThreadItsLimitInWallClockTime) {
  static std::atomic<bool> ready;  // the dump field outlives the test
  // A static keeps its value when the test is repeated in the same process, so it is reset before
  // the thread starts.
  ready = false;
  ScenarioRunner::RegisterDumpField("ready", [](nlohmann::json& v) { v = ready.load(); });
  // 300 ms lies well inside the limit of one second, but is far longer than 60 headless frames may
  // take.
  std::thread later([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ready = true;
  });
  std::string err;
  ASSERT_TRUE(runner.LoadText("wait-until ready true 1\n", "s.txt", err)) << err;
  auto start = std::chrono::steady_clock::now();
  int rc = Play(1 << 30);  // the wait ends the run, not a frame count
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  later.join();
  EXPECT_EQ(rc, 0) << runner.FailureText();
  // The clock starts after the thread does, so part of the 300 ms may already be gone; 0.25 leaves
  // room for that.
  EXPECT_GE(took, 0.25);
}

TEST_F(Runner, WaitUntilGivesUpAfterItsLimit) {
  std::string err;
  ASSERT_TRUE(runner.LoadText("wait-until scene Other 0.5\n", "s.txt", err)) << err;
  EXPECT_EQ(Play(1 << 30), 1);  // the limit in frames and in wall-clock time, whichever is later
  // The text names both the value last found and the one waited for.
  EXPECT_EQ(runner.FailureText(), "s.txt:1: wait-until: scene is still Empty, not Other");
}

// Seconds that are not a finite number in range stop the script instead of stalling the watchdog
// or moving the notification clock to infinity.
struct BadSeconds : Runner, ::testing::WithParamInterface<BadScript> {};

TEST_P(BadSeconds, StopTheScriptWithTheCommandsError) {
  std::string err;
  // Loading must succeed here: it checks words and their number, while the value of the seconds is
  // judged only when the command runs.
  ASSERT_TRUE(runner.LoadText(GetParam().text, "s.txt", err)) << err;
  EXPECT_EQ(Play(), 1);
  EXPECT_EQ(runner.FailureText(), GetParam().error);
}

// The values sit just past the limits, such as 120.5 and -0.001, or are not finite. A nan compares
// false with every bound, so it slips through a check that only looks for too small or too large,
// and 1e999 is beyond the range of a double. The message repeats the argument as it was written.
INSTANTIATE_TEST_SUITE_P(
    Scenario, BadSeconds,
    ::testing::Values(
        BadScript{"stall nan\n", "s.txt:1: stall: seconds from 0 to 120, not nan"},
        BadScript{"stall 120.5\n", "s.txt:1: stall: seconds from 0 to 120, not 120.5"},
        BadScript{"notifications-advance inf\n", "s.txt:1: notifications-advance: seconds, not inf"},
        BadScript{"notifications-advance -0.001\n", "s.txt:1: notifications-advance: seconds, not -0.001"},
        BadScript{"analytics-flush nan\n", "s.txt:1: analytics-flush: seconds, not nan"},
        BadScript{"analytics-flush 1e999\n", "s.txt:1: analytics-flush: seconds, not 1e999"}));

}  // namespace
