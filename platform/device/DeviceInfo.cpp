/*
 * Answers how much memory the device has and which graphics level its renderer can hold. Both
 * device figures check an override first and fall back to the real source, /proc/meminfo or the
 * renderer's description. The overrides live in function-local statics that start empty.
 * HighestGraphicsLevel takes the renderer name as an argument, so a caller passes in what
 * RendererName gave.
 */
#include "platform/device/DeviceInfo.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"

namespace eng {
namespace {

std::optional<int>& Override() {
  static std::optional<int> v;
  return v;
}

std::optional<std::string>& RendererOverride() {
  static std::optional<std::string> v;
  return v;
}

}  // namespace

// The figure is in kibibytes: "MemTotal: 2048000 kB" gives 2048000 / 1024 = 2000. A missing key, a
// value that is not a number and one too large for 64 bits all give 0.
int DeviceInfo::ParseMemTotalMB(std::string_view text) {
  constexpr std::string_view kKey = "MemTotal:";
  size_t at = 0;
  // The key must start a line; a "MemTotal:" inside another line's value does not count.
  while ((at = text.find(kKey, at)) != std::string_view::npos && at != 0 && text[at - 1] != '\n')
    at += kKey.size();
  if (at == std::string_view::npos) return 0;
  std::string_view rest = text.substr(at + kKey.size());
  size_t digits = rest.find_first_not_of(" \t");
  if (digits == std::string_view::npos) return 0;
  rest.remove_prefix(digits);
  uint64_t kib = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), kib);
  if (ec != std::errc() || end == rest.data()) return 0;
  // The kernel writes "kB" (kibibytes); megabytes here are mebibytes, as phones report them.
  uint64_t mb = kib / 1024;
  return mb > 0x7fffffff ? 0x7fffffff : static_cast<int>(mb);
}

int DeviceInfo::SystemMemoryMB() {
  if (Override()) return *Override();
  // The file is read once, on the first call without an override. A failure is cached too, so its
  // error is logged a single time.
  static int cached = [] {
    std::ifstream in("/proc/meminfo");
    std::stringstream ss;
    ss << in.rdbuf();
    int mb = ParseMemTotalMB(ss.str());
    if (mb <= 0) Log::Error("DeviceInfo: cannot read MemTotal from /proc/meminfo");
    return mb;
  }();
  return cached;
}

void DeviceInfo::SetMemoryOverrideMB(std::optional<int> mb) { Override() = mb; }

std::string DeviceInfo::RendererName() {
  if (RendererOverride()) return *RendererOverride();
  const char* d = Renderer::description();
  return d ? d : "";
}

void DeviceInfo::SetRendererOverride(std::optional<std::string> name) { RendererOverride() = std::move(name); }

bool DeviceInfo::IsSoftwareRenderer(std::string_view renderer) { return Renderer::IsSoftwareRenderer(renderer); }

}  // namespace eng

namespace eng {

int DeviceInfo::HighestGraphicsLevel(std::string_view renderer) {
  // With no levels at all, top is still 0, which keeps the clamp range below valid.
  int top = std::max(0, QualitySettings::count() - 1);
  if (!IsSoftwareRenderer(renderer)) return top;
  return std::clamp(QualitySettings::softwareRendererMaxLevel, 0, top);
}

}  // namespace eng
