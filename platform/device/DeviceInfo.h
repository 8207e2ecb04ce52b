#pragma once
// What the device reports about itself: for now its physical memory, which the automatic
// graphics level is chosen from. Tests and the command line can stand in another figure.
#include <optional>
#include <string_view>

namespace eng {

class DeviceInfo {
 public:
  // Physical memory in megabytes (MemTotal of /proc/meminfo, or the override); 0 when unknown.
  static int SystemMemoryMB();
  // Makes SystemMemoryMB answer `mb` (tests, a low-end device profile); nullopt restores the device.
  static void SetMemoryOverrideMB(std::optional<int> mb);
  // MemTotal of a /proc/meminfo text in megabytes; 0 when the line is missing or malformed.
  static int ParseMemTotalMB(std::string_view meminfo);
};

}  // namespace eng
