// Plays the tiling and placing job scenes through their scripts in docs/, as a player would, to
// the complete panel; then checks the level's own state, not only what the script expected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScenarioRunner.h"
#include "game/flow/UIManager.h"
#include "game/interaction/Hint.h"
#include "game/interaction/PlaceableItemTrigger.h"
#include "game/interaction/TaskManager.h"
#include "game/interaction/TaskUIData.h"
#include "game/interaction/TileManager.h"
#include "game/support/GameTestSupport.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/storage/SettingsStore.h"

namespace {

struct JobCase {
  const char* scene;
  std::vector<std::string> progress;  // every row's text at the end
  int tilesLaid;
};

struct TileJobs : ::testing::TestWithParam<JobCase> {
  void SetUp() override { gametest::FreshEngine(GetParam().scene); }
  void TearDown() override { eng::Engine::Shutdown(); }
};

TEST_P(TileJobs, TheScriptPlaysTheJobToTheCompletePanel) {
  const JobCase& c = GetParam();
  ASSERT_TRUE(gametest::LoadScene(c.scene));
  ScenarioRunner runner;
  runner.SetOutput([](const std::string&) {});
  std::string err;
  ASSERT_TRUE(runner.LoadFile(std::string(VOSTREL_SOURCE_DIR) + "/docs/scenario-" + c.scene + ".txt", err)) << err;
  for (int i = 0; i < 60 * 400 && !runner.Finished(); ++i) {
    runner.BeforeFrame();
    if (runner.Finished()) break;
    eng::Engine::Step(gametest::kFrame);
  }
  ASSERT_TRUE(runner.Finished());
  ASSERT_EQ(runner.ExitCode(), 0) << runner.FailureText();

  UIManager* ui = UIManager::Instance();
  ASSERT_NE(ui, nullptr);
  for (size_t i = 0; i < c.progress.size(); ++i) {
    EXPECT_TRUE(ui->taskUIList[i]->isCompleted) << i;
    EXPECT_EQ(ui->taskUIList[i]->taskProgressText->text(), c.progress[i]) << i;
  }
  EXPECT_TRUE(ui->completePanel->activeSelf());
  EXPECT_EQ(eng::SettingsStore::GetInt("UnlockedMails"), 1);
  if (c.tilesLaid > 0) {
    ASSERT_NE(TileManager::Instance(), nullptr);
    EXPECT_EQ(TileManager::Instance()->LaidCount(), c.tilesLaid);
  }
  for (PlaceableItemTrigger* t : eng::FindObjectsOfType<PlaceableItemTrigger>(true))
    EXPECT_FALSE(t->gameObject()->activeSelf()) << t->gameObject()->name << " still waits";
  // Every line's completion took its hint markers away: no group is left to show.
  Hint* hint = eng::FindObjectOfType<Hint>();
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->hints_Data.empty());
}

INSTANTIATE_TEST_SUITE_P(Jobs, TileJobs,
                         ::testing::Values(JobCase{"House_3", {"24/24", "3/3"}, 24},
                                           JobCase{"House_5", {"3/3", "16/16"}, 16}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
