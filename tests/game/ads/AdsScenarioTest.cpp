// The program itself with its served ad configuration: the facade decides the game's ad calls
// (task completion, pause, skip, coins, play, resume) as the scripts next to this file expect.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/game/support/GameTestSupport.h"

namespace {

const std::string kDir = std::string(VOSTREL_SOURCE_DIR) + "/tests/game/ads/";

// Runs the program headless on a fresh data folder; the exit status and the dump lines. The ad
// sandbox never fills, so these runs see the facade's own decisions and its fallbacks.
int RunProgram(const std::string& scene, const std::string& script, const std::string& extra,
        std::vector<nlohmann::json>& dumps) {
  std::string dataDir = gametest::FreshDataDir("ads_" + script);
  // The program's log goes to a file that a failing run prints: a script or sanitizer failure
  // says why.
  const std::string log = dataDir + "/stderr.txt";
  std::string cmd = std::string(VOSTREL_BIN) + " --headless --scene " + scene + " --data-dir " + dataDir +
                    " --script " + kDir + script + " --ad-fill 0 " + extra + " 2>" + log;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return -1;
  std::array<char, 1 << 16> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), pipe.get())) {
    std::string line(buf.data());
    if (!line.empty() && line[0] == '{') dumps.push_back(nlohmann::json::parse(line));
  }
  int rc = pclose(pipe.release());
  if (rc != 0) {
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() > 8000) text = "..." + text.substr(text.size() - 8000);
    ADD_FAILURE() << script << " exited with " << rc << "; its log:\n" << text;
  }
  return rc;
}

TEST(AdsProgram, TheLevelsAdCallsReachTheFacadeWithTheServedConfiguration) {
  std::vector<nlohmann::json> dumps;
  EXPECT_EQ(RunProgram("House_1", "level-ads.txt", "", dumps), 0);
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["ads"]["requests"], 4);
  EXPECT_EQ(dumps[0]["settings"]["Show_Ads"], 1);
}

TEST(AdsProgram, TheMenusAdCallsReachTheFacade) {
  std::vector<nlohmann::json> dumps;
  EXPECT_EQ(RunProgram("MainMenu", "menu-ads.txt", "", dumps), 0);
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["scene"], "Office");
}

TEST(AdsProgram, WithoutARemoteConfigurationTheBuiltInMissCountHolds) {
  std::vector<nlohmann::json> dumps;
  EXPECT_EQ(RunProgram("House_1", "builtin-ads.txt", "--ads-config none", dumps), 0);
}

TEST(AdsProgram, AServedFileOfOurOwnSwitchesAdsOff) {
  std::string file = gametest::FreshDataDir("ads_off_doc") + "/AdIds.json";
  FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(R"({"Android": [{"Disable_Ads": "YES"}]})", f);
  std::fclose(f);
  std::vector<nlohmann::json> dumps;
  EXPECT_EQ(RunProgram("House_1", "off-ads.txt", "--ads-config " + file, dumps), 0);
}

}  // namespace
