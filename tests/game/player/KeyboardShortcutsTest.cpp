// The desktop keys act through the level's own buttons in the real "House_1" scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScenarioRunner.h"
#include "game/flow/UIManager.h"
#include "game/support/GameTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

namespace {

// Each test alternates scenario scripts with raw key presses on one running level. Run plays a
// script frame by frame and fails if it does not end with exit code 0; Tap presses and releases a
// key. What one call leaves behind, such as the player's place or an open pause panel, carries
// over to the next, so their order matters.
struct Keys : ::testing::Test {
  ScenarioRunner runner;
  void SetUp() override {
    gametest::FreshEngine("keys");
    runner.SetOutput([](const std::string&) {});
    ASSERT_TRUE(gametest::LoadScene("House_1"));
  }
  void TearDown() override { eng::Engine::Shutdown(); }

  void Run(const std::string& script) {
    std::string err;
    ASSERT_TRUE(runner.LoadText(script, "keys", err)) << err;
    for (int i = 0; i < 600 && !runner.Finished(); ++i) {
      runner.BeforeFrame();
      // Leaves before stepping, so no extra frame passes once the script is done.
      if (runner.Finished()) break;
      eng::Engine::Step(gametest::kFrame);
    }
    ASSERT_EQ(runner.ExitCode(), 0) << runner.FailureText();
  }
  void Tap(eng::KeyCode k) {
    eng::Input::FeedKey(k, true);
    // Press and release each get their own frame, so the engine sees the key held for one step.
    eng::Engine::Step(gametest::kFrame);
    eng::Input::FeedKey(k, false);
    eng::Engine::Step(gametest::kFrame);
  }
};

TEST_F(Keys, QPressesTheSecondContextButtonAndEscPausesAndResumes) {
  Run("wait 0.5\ngo Props/Dustbin\nexpect buttons.1.label \"PICK TRASH\"\n");
  Tap(eng::KeyCode::Q);
  Run("wait 0.6\nexpect buttons.1.label \"DROP TRASH\"\n");

  eng::GameObject* pause = UIManager::Instance()->pausePanel.Get();
  ASSERT_NE(pause, nullptr);
  Tap(eng::KeyCode::Escape);
  EXPECT_TRUE(pause->activeInHierarchy());
  Tap(eng::KeyCode::Escape);
  EXPECT_FALSE(pause->activeInHierarchy());
}

TEST_F(Keys, HPressesTheHintButtonButNotWhilePaused) {
  Run("wait 0.5\n");
  Tap(eng::KeyCode::Escape);
  Tap(eng::KeyCode::H);
  Run("expect hints.showing false\n");
  Tap(eng::KeyCode::Escape);
  Tap(eng::KeyCode::H);
  Run("expect hints.showing true\nexpect hints.shown Hint_Dustbin\n");
}

}  // namespace
