// The game's analytics end to end, through the vostrel program: a first playthrough offline
// leaves the game's events in the queue of the data folder; the next start, with a collector,
// delivers them along with its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdk/firebase/EventQueue.h"
#include "tests/game/support/GameTestSupport.h"
#include "tests/support/OtlpCollector.h"

namespace {

const std::string kWholeGame = std::string(VOSTREL_SOURCE_DIR) + "/tests/game/wholegame/whole-game.txt";

std::vector<std::string> QueuedNames(const std::string& dataDir) {
  std::vector<std::string> out;
  std::ifstream f(dataDir + "/" + eng::sdk::EventQueue::kFileName);
  std::string line;
  eng::sdk::QueuedEvent e;
  while (std::getline(f, line))
    if (eng::sdk::EventQueue::ParseLine(line, e)) out.push_back(e.name);
  return out;
}

int RunProgram(const std::string& args) {
  // No in-house ads: an unfilled network request would bring our full-screen ad, which waits for a close.
  std::string cmd = std::string(VOSTREL_BIN) + " --headless --promo none " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

}  // namespace

TEST(PlaythroughAnalytics, TheGamesEventsWaitOfflineAndReachTheCollectorOnTheNextStart) {
  std::string dataDir = gametest::FreshDataDir("playthrough_analytics");
  ASSERT_EQ(RunProgram("--data-dir " + dataDir + " --script " + kWholeGame), 0);
  std::vector<std::string> offline = QueuedNames(dataDir);
  auto has = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  EXPECT_TRUE(has(offline, "InMainMenu"));
  EXPECT_TRUE(has(offline, "CashAdded"));
  EXPECT_TRUE(has(offline, "House_1_Task_Started"));
  EXPECT_EQ(std::count_if(offline.begin(), offline.end(),
                          [](const std::string& n) { return n.rfind("Task_", 0) == 0 && n.size() > 10 &&
                                                            n.compare(n.size() - 10, 10, "_Completed") == 0; }),
            2);  // House_1's two task lines
  // one event per row, told apart by the row
  EXPECT_TRUE(has(offline, "Task_Row1_Description__Text__Completed"));
  EXPECT_TRUE(has(offline, "Task_Row2_Description__Text__Completed"));

  testsupport::OtlpCollector col;
  std::string script = dataDir + "/flush.txt";
  std::ofstream(script) << "wait 1\nanalytics-flush 20\nexpect analytics.queued 0\n";
  ASSERT_EQ(RunProgram("--scene MainMenu --data-dir " + dataDir + " --collector " + col.url() + " --script " + script), 0);
  std::vector<std::string> got;
  for (auto& r : col.Acked("vostrel.analytics")) got.push_back(r.body);
  std::vector<std::string> expected = offline;
  expected.push_back("InMainMenu");
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(QueuedNames(dataDir).empty());
}
