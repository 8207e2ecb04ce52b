// Plays the painting and washing jobs ("House_2", "House_4") through their scripts in docs/ to the
// complete panel, and checks what the sweeps left on the masks; one run goes through the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/ScenarioRunner.h"
#include "game/flow/UIManager.h"
#include "game/interaction/MeshData.h"
#include "game/interaction/TotalPaintables_.h"
#include "game/support/GameTestSupport.h"
#include "game/support/RunScript.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/paint/ChannelCounter.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/storage/SettingsStore.h"

namespace {

const std::string kDocs = std::string(VOSTREL_SOURCE_DIR) + "/docs/";

struct PaintWashJobs : ::testing::TestWithParam<const char*> {
  ScenarioRunner runner;
  void TearDown() override { eng::Engine::Shutdown(); }
  int Play(int maxFrames = 60 * 300) {
    return gametest::RunScript(runner, maxFrames);
  }
};

TEST_P(PaintWashJobs, TheScriptPlaysTheJobToTheCompletePanel) {
  const std::string scene = GetParam();
  gametest::FreshEngine("paintwash_" + scene);
  eng::SettingsStore::SetInt("Mails", scene == "House_2" ? 1 : 3);
  eng::SettingsStore::SetInt("UnlockedMails", scene == "House_2" ? 1 : 3);
  ASSERT_TRUE(gametest::LoadScene(scene));
  runner.SetOutput([](const std::string&) {});
  std::string err;
  ASSERT_TRUE(runner.LoadFile(kDocs + "scenario-" + scene + ".txt", err)) << err;
  ASSERT_EQ(Play(), 0) << runner.FailureText();

  // The counts the scripts read match a full recount of every mask.
  for (eng::ChannelCounter* c : eng::FindObjectsOfType<eng::ChannelCounter>(true)) {
    eng::PaintableTexture* t = c->texture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(c->liveCountA(), t->CountAbove(c->cutoff())) << c->gameObject()->name;
  }
  for (MeshData* m : eng::FindObjectsOfType<MeshData>()) {
    EXPECT_TRUE(m->isTaskCompleted) << m->gameObject()->name;
    EXPECT_LE(m->RemainingPercentage(), 10.0f);
    EXPECT_EQ(m->gameObject()->layer, MeshData::kFinishedLayer);
  }
  if (TotalPaintables_* t = eng::FindObjectOfType<TotalPaintables_>()) {
    EXPECT_GE(t->currentPaintVal, 80.0f);
  }
  UIManager* ui = UIManager::Instance();
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->completePanel->activeSelf());
  EXPECT_EQ(eng::SettingsStore::GetInt("UnlockedMails"), scene == "House_2" ? 2 : 4);
}

INSTANTIATE_TEST_SUITE_P(Jobs, PaintWashJobs, ::testing::Values("House_2", "House_4"));

TEST(PaintWashProgram, TheWashingJobScriptPassesThroughTheProgram) {
  std::string dir = gametest::FreshDataDir("paintwash_program");
  // No in-house ads: an unfilled network request would bring our full-screen ad, which waits for a close.
  std::string cmd = std::string(VOSTREL_BIN) + " --headless --promo none --scene House_4 --script " + kDocs +
                    "scenario-House_4.txt --data-dir " + dir + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
