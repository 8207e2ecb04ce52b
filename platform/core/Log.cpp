#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace eng {
namespace {
bool g_enabled = true;
bool g_forceOn = false;
std::function<void(LogLevel, std::string_view)>& Sink() {
  static std::function<void(LogLevel, std::string_view)> s;
  return s;
}
}  // namespace

void Log::Info(std::string_view l) { Write(LogLevel::Info, l); }
void Log::Warning(std::string_view l) { Write(LogLevel::Warning, l); }
void Log::Error(std::string_view l) { Write(LogLevel::Error, l); }

// Outside-package callbacks write from worker threads; one line at a time.
static std::recursive_mutex& WriteMutex() {
  static std::recursive_mutex m;
  return m;
}

void Log::Write(LogLevel level, std::string_view line) {
  if (!g_enabled && !g_forceOn) return;
  std::lock_guard<std::recursive_mutex> lock(WriteMutex());
  if (Sink()) {
    Sink()(level, line);
    return;
  }
  const char* tag = level == LogLevel::Error ? "E " : (level == LogLevel::Warning ? "W " : "I ");
  std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(line.size()), line.data());
}

void Log::SetEnabled(bool on) { g_enabled = on; }
bool Log::Enabled() { return g_enabled || g_forceOn; }
void Log::SetForceOn(bool on) { g_forceOn = on; }
void Log::SetSink(std::function<void(LogLevel, std::string_view)> sink) { Sink() = std::move(sink); }

}  // namespace eng
