#pragma once
// What the device reports about itself: its physical memory and the renderer drawing its frames,
// which the automatic graphics level is chosen from. Tests and the command line can stand in
// other figures.
#include <optional>
#include <string>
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

  // The renderer's own description ("GL 4.5 (Core Profile) Mesa 22.3.6 / llvmpipe ..."), or the
  // override; "null" when nothing draws.
  static std::string RendererName();
  static void SetRendererOverride(std::optional<std::string> name);
  // Whether `renderer` rasterises on the CPU (Mesa's llvmpipe, softpipe, swrast, and the like).
  static bool IsSoftwareRenderer(std::string_view renderer);
  // The highest graphics level that holds 60 Hz on `renderer`: every level on a GPU, at most
  // QualitySettings::softwareRendererMaxLevel on a CPU rasteriser. Always within 0..count-1.
  static int HighestGraphicsLevel(std::string_view renderer);
};

}  // namespace eng
