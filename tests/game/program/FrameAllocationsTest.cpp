// `--frames N --dev-logs` ends with the heap allocations per steady frame (the second half of
// the run, frames with boot downloads or ad requests in flight counted apart), counted by the
// program itself; without --dev-logs the line is not written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>

#include "app/FrameAllocations.h"
#include "game/support/GameTestSupport.h"
#include "platform/core/AllocationCount.h"
#include "platform/core/Log.h"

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
  long long total = 0, bullet = 0, more = 0, adMore = 0;
  int steady = 0, downloading = 0, adRequests = 0;
};

Counted ReadLine(const std::string& out, int frames = 1200) {
  Counted c;
  std::smatch m;
  const std::regex line(
      R"(allocations per steady frame: ([0-9]+\.[0-9]{3}) \(frames )" + std::to_string(frames / 2 + 1) + "-" +
      std::to_string(frames) + R"(: ([0-9]+) heap allocations, ([0-9]+) of them Bullet's, in ([0-9]+) steady frames; ([0-9]+) more in ([0-9]+) frames with downloads in flight; ([0-9]+) more in ([0-9]+) frames with ad requests in flight\))");
  if (!std::regex_search(out, m, line)) return c;
  c.found = true;
  c.perFrame = std::stod(m[1].str());
  c.total = std::stoll(m[2].str());
  c.bullet = std::stoll(m[3].str());
  c.steady = std::stoi(m[4].str());
  c.more = std::stoll(m[5].str());
  c.downloading = std::stoi(m[6].str());
  c.adMore = std::stoll(m[7].str());
  c.adRequests = std::stoi(m[8].str());
  return c;
}

// The counting itself, frame by frame: a frame that began or ended with downloads or ad requests
// in flight goes to its own share, the rest are steady, the first half is never counted.
TEST(FrameAllocations, FramesWithRequestsInFlightAreCountedApart) {
  struct Frame {
    bool downloading, adRequests;
    int allocations;
  };
  const Frame frames[] = {
      // 1-6: the first half, whatever happens in it.
      {false, false, 100}, {true, true, 100}, {false, false, 100}, {false, true, 100}, {false, false, 100},
      {false, false, 100},
      {false, false, 1},   // 7: steady
      {false, true, 5},    // 8: an ad request (the first banner's load) in flight: apart
      {false, false, 7},   // 9: began with it: apart
      {false, false, 2},   // 10: steady
      {true, true, 3},     // 11: both in flight: a download frame
      {false, false, 0},   // 12: began with both: a download frame
  };
  std::vector<std::string> lines;
  eng::Log::SetSink([&](eng::LogLevel, std::string_view t) { lines.emplace_back(t); });
  app::FrameAllocations count(12);
  int n = 0;
  for (const Frame& f : frames) {
    for (int i = 0; i < f.allocations; ++i) eng::AllocationCount::Note();
    count.AfterFrame(++n, f.downloading, f.adRequests);
  }
  count.Report();
  eng::Log::SetSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "allocations per steady frame: 1.500 (frames 7-12: 3 heap allocations, 0 of them Bullet's, in 2 steady "
            "frames; 3 more in 2 frames with downloads in flight; 12 more in 2 frames with ad requests in flight)");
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
  EXPECT_EQ(c.steady + c.downloading + c.adRequests, frames / 2);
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
    EXPECT_EQ(p.steady + p.downloading + p.adRequests, 600);
    // On a slow machine the downloads can end just before the last frames, and the routines
    // they resume (reading the catalogue, opening a video) run in the few steady frames left:
    // the bound means something only over enough of them.
    if (p.steady >= 100) EXPECT_LT(p.total, p.steady);
  } else {
    EXPECT_NE(promo.find("allocations per steady frame: none counted (frames 601-1200 all had downloads or ad requests in flight"),
              std::string::npos)
        << promo.substr(promo.size() > 3000 ? promo.size() - 3000 : 0);
  }

  std::string quiet = RunProgram("--headless --scene House_1 --frames 40 --data-dir " + dir);
  EXPECT_EQ(quiet.find("allocations per steady frame"), std::string::npos);
}


// A drawn frame (an offscreen context, as for a screenshot; small and at the lowest level to
// keep it quick) allocates nothing either: the UI and the camera order are rebuilt every frame
// from reused buffers, and texts keep their layouts.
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
  // Was 18-23 every frame. The stand-in network's first banner is loaded on its own clock and
  // often falls into the counted half: its frames are counted apart (ad requests in flight),
  // and its panel is built while the game boots. What is left is 0; the bound is for a loaded
  // machine, where a wall-clock timer of the services may fire in the counted half.
  EXPECT_LE(c.total, c.steady / 10);
}

}  // namespace
