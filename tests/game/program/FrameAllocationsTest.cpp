// `--frames N --dev-logs` ends with the heap allocations per steady frame (the second half of
// the run), counted by the program itself; without --dev-logs the line is not written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>

#include "game/support/GameTestSupport.h"

namespace {

std::string RunProgram(const std::string& args) {
  std::string cmd = std::string(VOSTREL_BIN) + " " + args + " 2>&1";
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 4096> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), pipe.get())) out += buf.data();
  return out;
}

TEST(FrameAllocations, ASteadyHouseFrameIsCountedAndAllocatesNothingWorthMentioning) {
  std::string dir = gametest::FreshDataDir("frame_allocations");
  std::string out = RunProgram("--headless --scene House_1 --frames 1200 --dev-logs --data-dir " + dir);
  std::smatch m;
  const std::regex line(
      R"(allocations per steady frame: ([0-9]+\.[0-9]{3}) \(frames 601-1200: ([0-9]+) heap allocations, ([0-9]+) of them Bullet's\))");
  ASSERT_TRUE(std::regex_search(out, m, line)) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
  const long long total = std::stoll(m[2].str()), bullet = std::stoll(m[3].str());
  EXPECT_LE(bullet, total);
  EXPECT_NEAR(std::stod(m[1].str()), static_cast<double>(total) / 600, 0.001);
  // Standing in the level allocates nothing per frame once warm; on a loaded machine wall-clock
  // timers (ads, services) may fall into the counted half, so the bound is one per frame.
  EXPECT_LT(total, 600) << m[0].str();

  std::string quiet = RunProgram("--headless --scene House_1 --frames 40 --data-dir " + dir);
  EXPECT_EQ(quiet.find("allocations per steady frame"), std::string::npos);
}

}  // namespace
