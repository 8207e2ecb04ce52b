// The program with the test panel scene: its menu entry only in a developer build, its buttons
// reaching the facade and the sandbox networks, the identifier list as a tester sees it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

const std::string kDir = std::string(VOSTREL_TESTS) + "/ads/hooks/";

// Runs the program headless on a fresh data folder; the exit status and the dump lines.
int RunProgram(const std::string& script, const std::string& extra, std::vector<nlohmann::json>& dumps) {
  std::filesystem::path data = std::filesystem::temp_directory_path() /
                               ("vostrel_hooks_" + std::to_string(::getpid()) + "_" + script);
  std::filesystem::remove_all(data);
  std::string cmd = std::string(VOSTREL_BIN) + " --headless --online --scene MainMenu --data-dir " + data.string() +
                    " --script " + kDir + script + " " + extra + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return -1;
  std::array<char, 1 << 16> buf{};
  std::string out;
  while (fgets(buf.data(), static_cast<int>(buf.size()), pipe.get())) {
    std::string line(buf.data());
    if (!line.empty() && line[0] == '{') dumps.push_back(nlohmann::json::parse(line));
    else out += line;
  }
  int rc = pclose(pipe.release());
  std::filesystem::remove_all(data);
  if (rc != 0) ADD_FAILURE() << out;
  return rc;
}

TEST(AdsTestPanel, APlayersMainMenuHasNoEntryForIt) {
  std::vector<nlohmann::json> dumps;
  EXPECT_EQ(RunProgram("player-menu.txt", "", dumps), 0);
}

TEST(AdsTestPanel, ADeveloperBuildOpensItAndItsButtonsReachTheFacadeAndTheNetworks) {
  std::vector<nlohmann::json> dumps;
  ASSERT_EQ(RunProgram("dev-panel.txt", "--dev --ad-fill 1", dumps), 0);
  ASSERT_EQ(dumps.size(), 2u);
  // The AppLovin button showed the sandbox network's interstitial.
  const auto& shown = dumps[0]["adShown"];
  ASSERT_TRUE(shown.is_object()) << dumps[0].dump();
  EXPECT_EQ(shown["network"], "max");
  EXPECT_EQ(shown["format"], "interstitial");
  EXPECT_FALSE(dumps[0]["ads"]["canShowAppOpen"].get<bool>());
  const auto& panel = dumps[0]["hooks"]["panel"];
  EXPECT_EQ(panel["nativeLabel"], "Native Ads Controller :<color=\"red\"> Disabled </color>");
  EXPECT_EQ(panel["jsonStatusColour"], nlohmann::json::parse("[0, 1, 0, 1]"));

  // The identifier list: the text fields, never a build-signing value.
  const auto& rows = dumps[1]["hooks"]["panel"]["rows"];
  ASSERT_TRUE(rows.is_array());
  EXPECT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[0], "- <color=#20FF00>AdmobAppId </color> = ca-app-pub-3940256099942544~3347511713");
  for (const auto& r : rows) {
    std::string s = r.get<std::string>();
    EXPECT_EQ(s.find("KeyPass"), std::string::npos) << s;
    EXPECT_EQ(s.find("KeyPath"), std::string::npos) << s;
  }
}

}  // namespace
