// In every job scene the bodies at rest fall asleep within seconds of the level start,
// the idle player's too, and they stay asleep while the player looks about; walking wakes the
// player again.
#include <gtest/gtest.h>

#include <string>

#include "app/ScenarioRunner.h"
#include "game/support/GameTestSupport.h"

namespace {

struct BodiesAtRest : ::testing::TestWithParam<const char*> {
  ScenarioRunner runner;
  std::string out;
  void SetUp() override {
    gametest::FreshEngine("rest");
    runner.SetOutput([this](const std::string& line) { out += line + "\n"; });
  }
  void TearDown() override { eng::Engine::Shutdown(); }
  void Run(const std::string& script) {
    std::string err;
    ASSERT_TRUE(runner.LoadText(script, "rest", err)) << err;
    for (int i = 0; i < 3000 && !runner.Finished(); ++i) {
      runner.BeforeFrame();
      if (runner.Finished()) break;
      eng::Engine::Step(gametest::kFrame);
    }
    ASSERT_TRUE(runner.Finished());
    EXPECT_EQ(runner.ExitCode(), 0) << runner.FailureText() << "\n" << out;
  }
};

TEST_P(BodiesAtRest, EveryBodyAtRestSleepsAndStaysAsleepWhileThePlayerLooksAbout) {
  ASSERT_TRUE(gametest::LoadScene(GetParam()));
  Run("wait 7\n"
      "expect-above bodies.dynamic 1\n"

      "expect bodies.awakeCount 0\n"
      "look-dir 90 10\nwait 0.5\nlook-dir -90 20\nwait 0.5\nlook-dir 0 0\nwait 0.5\n"
      "expect bodies.awake Player\n"  // turning wakes the player's body, nothing else
      "expect bodies.awakeCount 1\n"
      "wait 2.5\n"
      "expect bodies.awakeCount 0\n"
      "move 0 1 0.5\n"
      "wait 0.1\n"
      "expect bodies.awake Player\n");
}

INSTANTIATE_TEST_SUITE_P(JobScenes, BodiesAtRest,
                         ::testing::Values("House_1", "House_2", "House_3", "House_4", "House_5"));

}  // namespace
