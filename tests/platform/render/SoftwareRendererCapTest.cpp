// The automatic level a CPU rasteriser may get: the highest level whose frame held 16 ms in
// every scene of bench_render_frame's sweep under llvmpipe at 1280x720 (see bench/README.md).
#include <gtest/gtest.h>

#include "platform/device/DeviceInfo.h"
#include "platform/render/QualitySettings.h"

namespace {

using namespace eng;

constexpr const char* kLlvmpipe = "GL 4.5 (Core Profile) Mesa 22.3.6 / llvmpipe (LLVM 15.0.6, 256 bits)";
constexpr const char* kGpu = "GL 4.6 (Core Profile) Mesa 22.3.6 / Mesa Intel(R) UHD Graphics 620 (KBL GT2)";

TEST(SoftwareRendererCap, IsTheSweptLevelAndResetBringsItBack) {
  QualitySettings::Reset();
  // Low: Medium missed 16 ms in House_1 in the last sweep.
  EXPECT_EQ(DeviceInfo::HighestGraphicsLevel(kLlvmpipe), 0);
  EXPECT_EQ(DeviceInfo::HighestGraphicsLevel(kGpu), QualitySettings::count() - 1);
  QualitySettings::softwareRendererMaxLevel = 2;
  EXPECT_EQ(DeviceInfo::HighestGraphicsLevel(kLlvmpipe), 2);
  QualitySettings::Reset();
  EXPECT_EQ(DeviceInfo::HighestGraphicsLevel(kLlvmpipe), 0);
}

}  // namespace
