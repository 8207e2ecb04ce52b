// Device memory as /proc/meminfo reports it, and the stand-in figure for tests.
#include <gtest/gtest.h>

#include "platform/device/DeviceInfo.h"

using eng::DeviceInfo;

TEST(DeviceInfo, MemTotalIsReadInMegabytes) {
  const struct {
    const char* text;
    int mb;
  } cases[] = {
      {"MemTotal:        2097152 kB\nMemFree:          100 kB\n", 2048},
      {"MemFree:          100 kB\nMemTotal:   3276800 kB\n", 3200},
      {"MemTotal:\t3275776 kB", 3199},
      {"SwapMemTotal: 999 kB\n", 0},  // only a line that starts with the key counts
      {"MemTotal: lots\n", 0},
      {"MemTotal:", 0},
      {"", 0},
  };
  for (auto& c : cases) EXPECT_EQ(DeviceInfo::ParseMemTotalMB(c.text), c.mb) << c.text;
}

TEST(DeviceInfo, TheOverrideStandsInForTheDevice) {
  EXPECT_GT(DeviceInfo::SystemMemoryMB(), 0);  // this machine has a /proc/meminfo
  DeviceInfo::SetMemoryOverrideMB(2500);
  EXPECT_EQ(DeviceInfo::SystemMemoryMB(), 2500);
  DeviceInfo::SetMemoryOverrideMB(std::nullopt);
  EXPECT_NE(DeviceInfo::SystemMemoryMB(), 2500);
}
