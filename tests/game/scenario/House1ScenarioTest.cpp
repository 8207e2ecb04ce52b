// Plays the real "House_1" scene through the scenario runner: in-process (fast, and the state can
// be read directly) and once through the vostrel program itself.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "game/flow/UIManager.h"
#include "game/interaction/TaskManager.h"
#include "game/interaction/TaskUIData.h"
#include "game/support/GameTestSupport.h"
#include "game/support/RunScript.h"
#include "platform/core/GameObject.h"
#include "platform/storage/SettingsStore.h"

namespace {

const std::string kExample = std::string(VOSTREL_SOURCE_DIR) + "/docs/scenario-house1.txt";

struct House1 : ::testing::Test {
  std::vector<std::string> out;
  ScenarioRunner runner;

  void SetUp() override {
    gametest::FreshEngine("house1");
    runner.SetOutput([this](const std::string& l) { out.push_back(l); });
    ASSERT_TRUE(gametest::LoadScene("House_1"));
  }
  void TearDown() override { eng::Engine::Shutdown(); }

  // Runs the script to its end (or a frame cap); the runner's exit code, -1 at the cap.
  int Play(int maxFrames = 60 * 300) {
    return gametest::RunScript(runner, maxFrames);
  }
};

TEST_F(House1, PlaysToCompletion) {
  std::string err;
  ASSERT_TRUE(runner.LoadFile(kExample, err)) << err;
  ASSERT_EQ(Play(), 0) << runner.FailureText();

  // Every trash item went into the dustbin, every garbage item into the container.
  for (const char* path : {"Trash", "Garbage"}) {
    eng::GameObject* group = eng::GameObject::Find(path);
    ASSERT_NE(group, nullptr);
    for (auto& child : group->children()) EXPECT_FALSE(child->activeSelf()) << child->name;
  }
  UIManager* ui = UIManager::Instance();
  ASSERT_NE(ui, nullptr);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(ui->taskUIList[static_cast<size_t>(i)]->isCompleted) << i;
  EXPECT_EQ(ui->taskUIList[0]->taskProgressText->text(), "6/6");
  EXPECT_EQ(ui->taskUIList[1]->taskProgressText->text(), "3/3");
  EXPECT_TRUE(TaskManager::Instance()->resultImg->activeSelf());
  EXPECT_TRUE(ui->completePanel->activeSelf());
  EXPECT_EQ(eng::SettingsStore::GetInt("UnlockedMails"), 1);

  // The last dump line says the same.
  ASSERT_FALSE(out.empty());
  auto last = nlohmann::json::parse(out.back());
  EXPECT_EQ(last["settings"]["UnlockedMails"], 1);
  EXPECT_EQ(last["tasks"][1]["ticked"], true);
}

TEST_F(House1, AFailedExpectationStopsTheScriptWithItsLine) {
  std::string err;
  ASSERT_TRUE(runner.LoadText("wait 0.5\nexpect tasks.0.progress 5/6\ndump\n", "t.txt", err)) << err;
  EXPECT_EQ(Play(), 1);
  EXPECT_EQ(runner.FailureText(), "t.txt:2: expect: tasks.0.progress is 0/6, not 5/6");
  EXPECT_TRUE(out.empty());  // the dump after the failure never ran
}

TEST_F(House1, PressingAHiddenContextButtonFails) {
  std::string err;
  ASSERT_TRUE(runner.LoadText("wait 0.5\nlook-dir 0 -80\npress 1\n", "t.txt", err)) << err;
  EXPECT_EQ(Play(), 1);
  EXPECT_EQ(runner.FailureText(), "t.txt:3: the first context button is not shown");
}

TEST_F(House1, CallRunsARegisteredOperation) {
  std::string err;
  ASSERT_TRUE(runner.LoadText("wait 0.5\ncall Managers TaskManager.Restart\nexpect panels completePanel\n"
                              "call Canvas ShowPrompt \"Pick Dustbin First\"\nexpect prompt \"Pick Dustbin First\"\n"
                              "call Managers Fly\n",
                              "t.txt", err))
      << err;
  EXPECT_EQ(Play(), 1);
  EXPECT_EQ(eng::SettingsStore::GetInt("UnlockedMails"), 1);
  EXPECT_EQ(runner.FailureText(), "t.txt:6: call: no component of \"Managers\" has Fly");
}

// The program itself: --headless --scene House_1 --script prints the dump lines and exits 0.
TEST(House1Program, RunsTheExampleScript) {
  std::string dataDir = gametest::FreshDataDir("house1_program");
  // No in-house ads: an unfilled network request would bring our full-screen ad, which waits for a close.
  std::string cmd = std::string(VOSTREL_BIN) + " --headless --promo none --scene House_1 --script " + kExample +
                    " --data-dir " + dataDir + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::vector<nlohmann::json> dumps;
  std::array<char, 1 << 16> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), pipe.get())) {
    std::string line(buf.data());
    if (!line.empty() && line[0] == '{') dumps.push_back(nlohmann::json::parse(line));
  }
  int status = pclose(pipe.release());
  ASSERT_EQ(dumps.size(), 3u);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dumps[0]["scene"], "House_1");
  EXPECT_EQ(dumps[0]["tasks"][0]["description"], "1- Collect Trash In The Dustbin");
  EXPECT_EQ(dumps[1]["holding"], "Dustbin");
  EXPECT_EQ(dumps[2]["settings"]["UnlockedMails"], 1);
}

}  // namespace
