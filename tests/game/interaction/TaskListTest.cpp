// The task list: reports by kind, progress texts, ticks, the level-complete wait and the unlock.
#include <gtest/gtest.h>

#include <vector>

#include "LevelFixture.h"
#include "platform/storage/SettingsStore.h"

namespace leveltest {
namespace {

using gametest::Frames;
using gametest::Seconds;

// [SECTION] one line, many reports

struct ProgressCase {
  const char* name;
  // Picks both the kind of line and how its reports are read: true takes the reported value as the
  // new percentage, false adds one per report.
  bool percentage;
  int goal;
  // Sent in order, one UpdateTaskList call each. On a count line only the number of entries
  // matters, so {55.5f} gives "1/3".
  std::vector<float> reports;
  const char* text;
  // Stands for four checks at once: the row's completed flag, its tick box, the hidden progress
  // text and the level counter.
  bool ticked;
};

struct LineProgress : LevelFixture, ::testing::WithParamInterface<ProgressCase> {};

TEST_P(LineProgress, ShowsAndTicks) {
  const ProgressCase& c = GetParam();
  TaskMainEnum kind = c.percentage ? TaskMainEnum::PAINTING : TaskMainEnum::TRASH_BIN;
  AddTaskManager({Line(kind, c.goal, c.percentage)});
  // Rows are filled a quarter of a second after the start, so the reports have to wait until that
  // has passed.
  Seconds(0.3);
  for (float r : c.reports) tm->UpdateTaskList(kind, r);
  TaskUIData* row = ui->taskUIList[0].Get();
  EXPECT_EQ(row->taskProgressText->text(), c.text);
  EXPECT_EQ(row->isCompleted, c.ticked);
  EXPECT_EQ(row->tick_Box->activeSelf(), c.ticked);
  EXPECT_EQ(row->taskProgressText->gameObject()->activeSelf(), !c.ticked);
  // With goal 5 and six reports, the fifth ticks the line and the sixth only moves the text to
  // "6/5". The counter must stay at 1, because the level's end depends on it.
  EXPECT_EQ(tm->levelCompleteTaskCounter, c.ticked ? 1 : 0) << "a line is counted once";
}

// Each case pins one edge. Percentages are cut, not rounded: 89.99 reads "89%" and stays below
// goal 90, while -0.5 reads "0%" with no minus sign. After 95 then 10 the text falls to "10%", but
// the tick from 95 remains.
INSTANTIATE_TEST_SUITE_P(
    TaskList, LineProgress,
    ::testing::Values(
        ProgressCase{"CountTwoOfThree", false, 3, {0, 0}, "2/3", false},
        ProgressCase{"CountThreeOfThree", false, 3, {0, 0, 0}, "3/3", true},
        ProgressCase{"CountIgnoresThePercentage", false, 3, {55.5f}, "1/3", false},
        ProgressCase{"CountPastTheGoalStaysTicked", false, 5, {0, 0, 0, 0, 0, 0}, "6/5", true},
        ProgressCase{"PercentBelowGoalTruncates", true, 90, {89.99f}, "89%", false},
        ProgressCase{"PercentAtGoal", true, 90, {40, 90.0f}, "90%", true},
        ProgressCase{"PercentCanFallAgainButStaysTicked", true, 90, {95, 10}, "10%", true},
        ProgressCase{"PercentTruncatesTowardZero", true, 90, {-0.5f}, "0%", false}),
    [](const auto& info) { return std::string(info.param.name); });

// [SECTION] lines, rows and the panel

using TaskLines = LevelFixture;

TEST_F(TaskLines, TheStartBuildsThePanelAfterAQuarterSecondAndPlacesThePlayer) {
  AddTaskManager({Line(TaskMainEnum::TRASH_BIN, 6), Line(TaskMainEnum::THROW_GARBAGE, 3)});
  GameObject* fader = GameObject::Create("Fader");
  fader->SetActive(false);
  tm->fader = fader;
  GameObject* start = GameObject::Create("PlayerStart");
  start->transform()->SetPosition({1, 0, -2});
  start->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  tm->playerPos = start->transform();
  Frames(1);
  EXPECT_TRUE(fader->activeSelf());
  // One frame is enough for the fader but not for the panel. Checking both here shows that the
  // panel really waits.
  EXPECT_FALSE(ui->taskMainPanel->activeSelf());
  Seconds(0.3);
  EXPECT_TRUE(ui->taskMainPanel->activeSelf());
  EXPECT_EQ(ui->taskUIList[0]->taskDescriptionText->text(), "1- Collect Trash In The Dustbin");
  EXPECT_EQ(ui->taskUIList[1]->taskDescriptionText->text(), "2- Throw Garbage In The Container");
  EXPECT_EQ(ui->taskUIList[0]->taskProgressText->text(), "0/6");
  EXPECT_EQ(ui->taskUIList[1]->taskMainEnum, TaskMainEnum::THROW_GARBAGE);
  EXPECT_TRUE(ui->taskUIList[1]->gameObject()->activeSelf());
  EXPECT_FALSE(ui->taskUIList[2]->gameObject()->activeSelf()) << "rows after the last line stay as they are";
  EXPECT_EQ(player->transform()->localPosition(), (Vector3{1, 0, -2}));
  // The rotation is compared by angle with a small tolerance, since equal rotations can differ
  // slightly in their float components.
  EXPECT_LT(Quaternion::Angle(player->transform()->localRotation(), Quaternion::Euler(0, 90, 0)), 0.01f);
}

TEST_F(TaskLines, DescriptionsAreTranslated) {
  Localization::Main().SetCurrentLanguage("Russian");
  AddTaskManager({Line(TaskMainEnum::TRASH_BIN, 6)});
  Seconds(0.3);
  std::string want = "1- " + Localization::Main().Translate("Collect Trash In The Dustbin");
  EXPECT_EQ(ui->taskUIList[0]->taskDescriptionText->text(), want);
  // Without this check the test would also pass if Translate simply returned its English key.
  EXPECT_NE(want, "1- Collect Trash In The Dustbin");
}

// The first line of a kind keeps taking reports after it is full: three reports against goal 2
// leave it at 3, and nothing spills over to the second line.
TEST_F(TaskLines, TwoLinesOfOneKindOnlyTheFirstAdvances) {
  AddTaskManager({Line(TaskMainEnum::TRASH_BIN, 2), Line(TaskMainEnum::TRASH_BIN, 2)});
  Seconds(0.3);
  for (int i = 0; i < 3; ++i) tm->UpdateTaskList(TaskMainEnum::TRASH_BIN, 0);
  EXPECT_EQ(tm->Line(0)->currentProgress, 3);
  EXPECT_EQ(tm->Line(1)->currentProgress, 0);
  EXPECT_EQ(ui->taskUIList[1]->taskProgressText->text(), "0/2");
}

TEST_F(TaskLines, AKindWithoutALineChangesNothing) {
  AddTaskManager({Line(TaskMainEnum::TRASH_BIN, 2)});
  Seconds(0.3);
  tm->UpdateTaskList(TaskMainEnum::TILES, 0);
  EXPECT_EQ(tm->Line(0)->currentProgress, 0);
  EXPECT_EQ(ui->taskUIList[0]->taskProgressText->text(), "0/2");
}

TEST_F(TaskLines, TheCompletionEventRunsOnceAndTheFailuresOfAdsAndAnalyticsAreLogged) {
  // The second line stays open, so the first can complete without ending the level.
  AddTaskManager({Line(TaskMainEnum::TRASH_BIN, 1), Line(TaskMainEnum::THROW_GARBAGE, 1)});
  int completed = 0;
  tm->Line(0)->currentTaskCompleted.AddListener([&] { ++completed; });
  Seconds(0.3);
  gametest::LogCapture log;
  tm->UpdateTaskList(TaskMainEnum::TRASH_BIN, 0);
  // This report takes the line past its goal of 1. The listener must not run again, so the count
  // stays at 1.
  tm->UpdateTaskList(TaskMainEnum::TRASH_BIN, 0);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(log.Has("ShowAds skipped: no ads facade instance"));
  EXPECT_TRUE(log.Has("No Analytics"));
}

// The result image 2.1 s of game time after the last tick, not counting stopped time.
TEST_F(TaskLines, TheResultImageFollowsTheLastTickAfterTwoPointOneSecondsOfGameTime) {
  AddTaskManager({Line(TaskMainEnum::TRASH_BIN, 1), Line(TaskMainEnum::THROW_GARBAGE, 1)});
  Seconds(0.3);
  tm->UpdateTaskList(TaskMainEnum::TRASH_BIN, 0);
  // Longer than the 2.1 s wait, so an image started by the first tick would already be visible.
  Seconds(3);
  EXPECT_FALSE(tm->resultImg->activeSelf()) << "one line of two";

  tm->UpdateTaskList(TaskMainEnum::THROW_GARBAGE, 0);
  Seconds(1.0);
  Time::timeScale = 0;  // an interstitial stops the game
  // These frames pass with no game time. The wait has then run 1.0 + 1.0 = 2.0 s at the next
  // check, still short of 2.1, and the last 0.15 s carries it over.
  Frames(180);
  Time::timeScale = 1;
  Seconds(1.0);
  EXPECT_FALSE(tm->resultImg->activeSelf());
  Seconds(0.15);
  EXPECT_TRUE(tm->resultImg->activeSelf());

  // Later reports only show it again.
  tm->resultImg->SetActive(false);
  // The line is already complete, so the counter stays at 2. The report still starts a fresh wait,
  // and 2.2 s covers it.
  tm->UpdateTaskList(TaskMainEnum::TRASH_BIN, 0);
  Seconds(2.2);
  EXPECT_TRUE(tm->resultImg->activeSelf());
  EXPECT_EQ(tm->levelCompleteTaskCounter, 2);
}

TEST_F(TaskLines, RestartShowsTheCompletePanelAndUnlocks) {
  AddTaskManager({Line(TaskMainEnum::TRASH_BIN, 1)});
  Frames(1);
  // Called with the only line still at zero: Restart does not ask whether the tasks are done.
  tm->Restart();
  EXPECT_TRUE(ui->completePanel->activeSelf());
  EXPECT_EQ(SettingsStore::GetInt("UnlockedMails"), 1);
}

TEST_F(TaskLines, MoreLinesThanRowsIsReportedNotFatal) {
  AddTaskManager({Line(TaskMainEnum::TRASH_BIN, 1), Line(TaskMainEnum::TRASH_BIN, 1),
                  Line(TaskMainEnum::TRASH_BIN, 1), Line(TaskMainEnum::THROW_GARBAGE, 1)});
  // Opened before the wait, because the message is logged while the panel is being built.
  gametest::LogCapture log;
  Seconds(0.3);
  EXPECT_TRUE(log.Has("line 3 has no row"));
  EXPECT_TRUE(ui->taskUIList[2]->gameObject()->activeSelf());
}

}  // namespace
}  // namespace leveltest
