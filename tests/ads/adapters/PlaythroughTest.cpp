// The program plays docs/scenario-ads.txt with the sandbox at 50% fill: interstitials come from
// both networks and, when neither has one, from the in-house fallback; the same seed gives the
// same run.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace {

// A run that could not be started keeps code at -1, so the caller's check for 0 fails; dumps keeps
// the order in which the program printed them.
struct ProgramRun {
  int code = -1;
  std::vector<nlohmann::json> dumps;
};

// Runs the built program to its end and gathers its JSON lines. The data folder is named after
// process and seed and emptied first, so a second run with the same seed does not start from what
// the first one stored.
ProgramRun Play(const std::string& seed) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("vostrel-ads-play-" + std::to_string(getpid()) + "-" + seed);
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string docs = std::string(VOSTREL_ASSETS) + "/../docs/scenario-ads.txt";
  std::string cmd = std::string(VOSTREL_BIN) + " --headless --seed " + seed + " --data-dir " + dir.string() +
                    " --ads-config none --ad-fill 0.5 --script " + docs + " 2>/dev/null";
  ProgramRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 1 << 16> buf;
  std::string line;
  // fgets hands over at most 65535 characters, so a longer dump arrives in pieces; they are joined
  // until the newline has come.
  while (fgets(buf.data(), static_cast<int>(buf.size()), p)) {
    line += buf.data();
    if (line.empty() || line.back() != '\n') continue;
    // With exceptions off, a malformed line becomes a discarded value, which the test then
    // reports.
    if (line[0] == '{') r.dumps.push_back(nlohmann::json::parse(line, nullptr, false));
    line.clear();
  }
  r.code = pclose(p);
  fs::remove_all(dir);
  return r;
}

TEST(AdsPlaythrough, BothNetworksAndTheInHouseFallbackServeAtHalfFill) {
  ProgramRun a = Play("1");
  ASSERT_EQ(a.code, 0);
  ASSERT_GE(a.dumps.size(), 13u);
  std::map<std::string, int> outcomes;
  // This counts dumps, not ads: an outcome still standing in two dumps counts twice, hence only
  // "more than none" is asked.
  for (auto& d : a.dumps) {
    ASSERT_FALSE(d.is_discarded());
    if (d.contains("ads") && d["ads"].is_object() && d["ads"]["lastRequest"] == "interstitial")
      ++outcomes[d["ads"]["lastOutcome"].get<std::string>()];
  }
  EXPECT_GT(outcomes["shown: AppLovin"], 0);
  EXPECT_GT(outcomes["shown: LevelPlay"], 0);
  int fallbacks = 0;
  for (auto& [k, n] : outcomes)
    if (k.rfind("no network ad", 0) == 0) fallbacks += n;
  EXPECT_GT(fallbacks, 0);
  // The adapters saw what the dump says: each shown ad was displayed and closed.
  const auto& last = a.dumps.back();
  auto has = [&](const char* net, const char* event) {
    for (auto& e : last[net]["events"])
      if (e == event) return true;
    return false;
  };
  EXPECT_TRUE(has("max", "InterstitialHidden"));
  EXPECT_TRUE(has("levelplay", "InterstitialClosed"));

  // Only the ads block and both event lists have to repeat; other fields of the dumps are not
  // compared.
  ProgramRun b = Play("1");
  ASSERT_EQ(b.code, 0);
  ASSERT_EQ(a.dumps.size(), b.dumps.size());
  for (size_t i = 0; i < a.dumps.size(); ++i) {
    EXPECT_EQ(a.dumps[i]["ads"], b.dumps[i]["ads"]) << "dump " << i;
    EXPECT_EQ(a.dumps[i]["max"]["events"], b.dumps[i]["max"]["events"]) << "dump " << i;
    EXPECT_EQ(a.dumps[i]["levelplay"]["events"], b.dumps[i]["levelplay"]["events"]) << "dump " << i;
  }
}

}  // namespace
