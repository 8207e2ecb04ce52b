// `--frames N --dev-logs` ends with the heap allocations per steady frame (the second half of
// the run, frames with boot downloads in flight counted apart), counted by the program itself;
// without --dev-logs the line is not written.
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

struct Counted {
  bool found = false;
  double perFrame = 0;
  long long total = 0, bullet = 0, more = 0;
  int steady = 0, downloading = 0;
};

Counted ReadLine(const std::string& out, int frames = 1200) {
  Counted c;
  std::smatch m;
  const std::regex line(
      R"(allocations per steady frame: ([0-9]+\.[0-9]{3}) \(frames )" + std::to_string(frames / 2 + 1) + "-" +
      std::to_string(frames) + R"(: ([0-9]+) heap allocations, ([0-9]+) of them Bullet's, in ([0-9]+) steady frames; ([0-9]+) more in ([0-9]+) frames with downloads in flight\))");
  if (!std::regex_search(out, m, line)) return c;
  c.found = true;
  c.perFrame = std::stod(m[1].str());
  c.total = std::stoll(m[2].str());
  c.bullet = std::stoll(m[3].str());
  c.steady = std::stoi(m[4].str());
  c.more = std::stoll(m[5].str());
  c.downloading = std::stoi(m[6].str());
  return c;
}

TEST(FrameAllocations, ASteadyHouseFrameIsCountedAndAllocatesNothingWorthMentioning) {
  std::string dir = gametest::FreshDataDir("frame_allocations");
  // Without in-house ads only the boot requests (configuration, analytics) make frames with
  // downloads in flight; on a loaded machine they can outlast a short run, so a longer one is tried.
  std::string out;
  Counted c;
  int frames = 0;
  for (int n : {1200, 3600, 10800}) {
    frames = n;
    out = RunProgram("--headless --scene House_1 --frames " + std::to_string(frames) +
                     " --dev-logs --promo none --data-dir " + dir);
    c = ReadLine(out, frames);
    if (c.found && c.steady >= 300) break;
  }
  ASSERT_TRUE(c.found) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
  EXPECT_EQ(c.steady + c.downloading, frames / 2);
  EXPECT_GE(c.steady, 300);
  EXPECT_LE(c.bullet, c.total);
  EXPECT_NEAR(c.perFrame, static_cast<double>(c.total) / c.steady, 0.001);
  // Standing in the level allocates nothing per frame once warm; on a loaded machine wall-clock
  // timers (ads, services) may fall into the counted half, so the bound is one per frame.
  EXPECT_LT(c.total, c.steady);

  // With in-house ads their downloads may still run in the counted half (a headless run is
  // faster than the network): those frames are counted apart, or the line says none was steady.
  std::string promo = RunProgram("--headless --scene House_1 --frames 1200 --dev-logs --data-dir " + dir);
  Counted p = ReadLine(promo);
  if (p.found) {
    EXPECT_EQ(p.steady + p.downloading, 600);
    // On a slow machine the downloads can end just before the last frames, and the routines
    // they resume (reading the catalogue, opening a video) run in the few steady frames left:
    // the bound means something only over enough of them.
    if (p.steady >= 100) EXPECT_LT(p.total, p.steady);
  } else {
    EXPECT_NE(promo.find("allocations per steady frame: none counted (frames 601-1200 all had downloads in flight"),
              std::string::npos)
        << promo.substr(promo.size() > 3000 ? promo.size() - 3000 : 0);
  }

  std::string quiet = RunProgram("--headless --scene House_1 --frames 40 --data-dir " + dir);
  EXPECT_EQ(quiet.find("allocations per steady frame"), std::string::npos);
}


// A drawn frame (an offscreen context, as for a screenshot; small and at the lowest level to
// keep it quick) allocates nothing either: the UI, its best-fit texts and the camera order are
// rebuilt every frame from reused buffers.
TEST(FrameAllocations, ADrawnHouseFrameAllocatesNothingWorthMentioning) {
  std::string dir = gametest::FreshDataDir("frame_allocations_drawn");
  std::string shot = dir + "/shot.png";
  std::string out;
  Counted c;
  int frames = 0;
  for (int n : {720, 1440}) {
    frames = n;
    out = RunProgram("--screenshot " + shot + " --size 160x90 --quality 0 --scene House_1 --frames " +
                     std::to_string(frames) + " --dev-logs --promo none --data-dir " + dir);
    c = ReadLine(out, frames);
    if (c.found && c.steady >= frames / 4) break;
  }
  if (out.find("no offscreen GL context") != std::string::npos) GTEST_SKIP() << "no GL here";
  ASSERT_TRUE(c.found) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
  EXPECT_GE(c.steady, frames / 4);
  // Was 18-23 every frame. What is left is an event: the stand-in network's banner is loaded
  // on its own clock and the first one shown builds its panel (150-200 allocations, once),
  // which often falls into the counted half of a drawn run; the bound leaves room for it.
  EXPECT_LT(c.total, 2 * c.steady);
}

}  // namespace
