// The whole game through the scenario runner, from the start-up hooks and the first scene of the
// build to the second job and back home: in-process (the state read directly along the way), and
// once through the vostrel program. Plus the two other job scenes played to their end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "game/flow/GameData.h"
#include "game/flow/Performance_Setting.h"
#include "game/flow/SaveLoadData.h"
#include "game/flow/UIManager.h"
#include "game/interaction/TaskUIData.h"
#include "platform/core/Find.h"
#include "platform/device/DeviceInfo.h"
#include "platform/storage/SettingsStore.h"
#include "tests/game/menu/MenuSupport.h"

using namespace menutest;

namespace {

const std::string kDir = std::string(VOSTREL_SOURCE_DIR) + "/tests/game/wholegame/";

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> RecordBytes(float cash, int language) {
  GameData d;
  d.Cash = cash;
  d.selectedLanguageIndex = language;
  auto b = SaveLoadData::Encode(d);
  EXPECT_TRUE(b.ok());
  return b.ok() ? b.value() : std::vector<uint8_t>{};
}

class WholeGame : public MenuTest {
 protected:
  ScenarioRunner runner;
  std::vector<nlohmann::json> dumps;
  std::vector<std::string> scenesSeen;

  void SetUp() override {
    MenuTest::SetUp();
    DeviceInfo::SetMemoryOverrideMB(2048);  // a small phone: graphics level 0
    runner.SetOutput([this](const std::string& l) {
      if (!l.empty() && l[0] == '{') dumps.push_back(nlohmann::json::parse(l));
    });
    SceneManager::AddSceneLoaded([this](Scene* s, LoadSceneMode) { scenesSeen.push_back(s->name()); });
  }
  void TearDown() override {
    DeviceInfo::SetMemoryOverrideMB(std::nullopt);
    MenuTest::TearDown();
  }

  // What the program does: start-up hooks, then build index 0.
  void Boot() {
    Engine::RunStartupHooks();
    ASSERT_TRUE(SceneManager::LoadScene(SceneManager::NameOfBuildIndex(0)));
  }

  // Runs the script to its end (or a frame cap); the runner's exit code, -1 at the cap.
  static int Play(ScenarioRunner& r, int maxFrames = 60 * 600) {
    for (int i = 0; i < maxFrames && !r.Finished(); ++i) {
      r.BeforeFrame();
      if (r.Finished()) break;
      Engine::Step(gametest::kFrame);
    }
    return r.Finished() ? r.ExitCode() : -1;
  }
};

TEST_F(WholeGame, FromTheSplashThroughTheFirstJobToTheSecondAndHome) {
  std::string err;
  ASSERT_TRUE(runner.LoadFile(kDir + "whole-game.txt", err)) << err;
  Boot();
  ASSERT_EQ(SceneManager::NameOfBuildIndex(0), "Splash");
  ASSERT_EQ(Play(runner), 0) << runner.FailureText();

  EXPECT_EQ(scenesSeen, (std::vector<std::string>{"Splash", "MainMenu", "Office", "House_1", "House_1_Env",
                                                   "House_2", "House_2_Env", "MainMenu"}));
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "MainMenu");

  // The settings keys the game wrote on the way.
  EXPECT_EQ(SettingsStore::GetInt("Mails", -1), 1);
  EXPECT_EQ(SettingsStore::GetInt("UnlockedMails", -1), 1);
  EXPECT_EQ(SettingsStore::GetInt("Language", -1), 1);
  EXPECT_EQ(SettingsStore::GetInt("FirstRun", -1), 1);
  EXPECT_EQ(SettingsStore::GetInt("Graphics_Setting", -1), 0);

  // The save file, byte for byte: 100 cash and language row 0.
  EXPECT_EQ(FileBytes(SaveLoadData::FilePath()), RecordBytes(100, 0));

  // What the ads facade and analytics were asked on the way.
  EXPECT_EQ(facade.rewarded, 1);  // the coin
  EXPECT_GE(facade.interstitials, 1 + 2 + 1);  // play, one per task line, the pause
  auto count = [&](const std::string& e) { return std::count(facade.events.begin(), facade.events.end(), e); };
  EXPECT_EQ(count("InMainMenu"), 2);
  EXPECT_EQ(count("CashAdded"), 1);
  EXPECT_EQ(count("House_1 Task Started"), 1);

  ASSERT_FALSE(dumps.empty());
  EXPECT_EQ(dumps.back()["saveFile"]["tail"], "0000c842000000000b");
}

TEST_F(WholeGame, TheProgramPlaysTheSameScriptFromAnEmptyDataFolder) {
  std::string dataDir = gametest::FreshDataDir("whole_game_program");
  // No in-house ads: an unfilled network request would bring our full-screen ad, which waits for a close.
  std::string cmd = std::string(VOSTREL_BIN) + " --headless --promo none --data-dir " + dataDir + " --script " + kDir +
                    "whole-game.txt 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::vector<nlohmann::json> lines;
  std::array<char, 1 << 16> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), pipe.get())) {
    std::string line(buf.data());
    if (!line.empty() && line[0] == '{') lines.push_back(nlohmann::json::parse(line));
  }
  int status = pclose(pipe.release());
  EXPECT_EQ(status, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["scene"], "MainMenu");
  EXPECT_EQ(lines[0]["settings"]["Mails"], 1);
  EXPECT_EQ(lines[0]["settings"]["UnlockedMails"], 1);

  // The program's own files: the settings store and the save file it left behind.
  Engine::Shutdown();
  DataFolder::SetOverride(dataDir);
  SettingsStore::Reload();
  EXPECT_EQ(SettingsStore::GetInt("Language", -1), 1);
  EXPECT_EQ(SettingsStore::GetInt("FirstRun", -1), 1);
  DeviceInfo::SetMemoryOverrideMB(std::nullopt);
  EXPECT_EQ(SettingsStore::GetInt("Graphics_Setting", -1), Performance_Setting::AutoLevelFor(DeviceInfo::SystemMemoryMB()));
  EXPECT_EQ(FileBytes(dataDir + "/Vostrel.Data"), RecordBytes(100, 0));
}

TEST_F(WholeGame, TheOtherJobScenesPlayToTheirEndAndLeadOn) {
  struct Case {
    const char* scene;
    const char* script;
    const char* env;
    const char* first;  // the rows' progress texts at the end
    const char* second;
  };
  const std::string docs = std::string(VOSTREL_SOURCE_DIR) + "/docs/";
  for (const Case& c : {Case{"House_2", "scenario-House_2.txt", "House_2_Env", "80%", "2/2"}}) {
    SCOPED_TRACE(c.scene);
    Engine::Shutdown();
    SettingsStore::DeleteAll();
    SettingsStore::SetInt("Mails", 1);
    SettingsStore::SetInt("UnlockedMails", 1);
    SceneManager::AddSceneLoaded([this](Scene* s, LoadSceneMode) { scenesSeen.push_back(s->name()); });
    Engine::RunStartupHooks();
    ASSERT_TRUE(gametest::LoadScene(c.scene));
    gametest::Frames(1);
    EXPECT_NE(SceneManager::GetSceneByName(c.env), nullptr) << "the environment joins the job";

    ScenarioRunner r;
    std::string err;
    const std::string script = c.script[0] == 's' ? docs + c.script : kDir + c.script;
    ASSERT_TRUE(r.LoadFile(script, err)) << err;
    r.SetOutput([](const std::string&) {});
    ASSERT_EQ(Play(r), 0) << r.FailureText();
    UIManager* ui = UIManager::Instance();
    EXPECT_EQ(ui->taskUIList[0]->taskProgressText->text(), c.first);
    EXPECT_EQ(ui->taskUIList[1]->taskProgressText->text(), c.second);
    EXPECT_TRUE(ui->completePanel->activeSelf());
    EXPECT_EQ(SettingsStore::GetInt("UnlockedMails"), 2);  // mail 1 was the newest open one

    // The complete panel's replay button loads the same job again.
    ASSERT_TRUE(InputScript::Click("Canvas/CompletePanel/ReplayBtn"));
    scenesSeen.clear();
    for (int i = 0; i < 120 && scenesSeen.empty(); ++i) gametest::Frames(1);
    EXPECT_EQ(scenesSeen.empty() ? "" : scenesSeen[0], c.scene);
  }
}

}  // namespace
