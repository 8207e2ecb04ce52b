/*
 * Sends a log line to the listeners first and then to the sink, or to stderr when no sink is set.
 * Info, Warning and Error all go through Write, which drops the line when both switches are off.
 * Write holds one mutex while it delivers, and adding or removing a listener takes the same one.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace eng {
namespace {
bool g_enabled = true;
bool g_forceOn = false;
std::function<void(LogLevel, std::string_view)>& Sink() {
  static std::function<void(LogLevel, std::string_view)>& s = *new std::function<void(LogLevel, std::string_view)>();  // never destroyed: see Engine::Shutdown
  return s;
}
struct Listener {
  int id;
  std::function<void(LogLevel, std::string_view)> fn;
};
std::vector<Listener>& Listeners() {
  static std::vector<Listener> l;
  return l;
}
}  // namespace

void Log::Info(std::string_view l) { Write(LogLevel::Info, l); }
void Log::Warning(std::string_view l) { Write(LogLevel::Warning, l); }
void Log::Error(std::string_view l) { Write(LogLevel::Error, l); }

// Outside-package callbacks write from worker threads; one line at a time.
static std::recursive_mutex& WriteMutex() {
  // Recursive because a listener or sink may log or remove a listener while Write holds the lock
  // on that thread.
  static std::recursive_mutex& m = *new std::recursive_mutex();  // never destroyed: see Engine::Shutdown
  return m;
}

void Log::Write(LogLevel level, std::string_view line) {
  if (!g_enabled && !g_forceOn) return;
  std::lock_guard<std::recursive_mutex> lock(WriteMutex());
  if (!Listeners().empty()) {
    auto copy = Listeners();  // a listener may remove itself
    // A listener removed during this pass still gets the line, as the copy keeps its function.
    for (auto& l : copy) l.fn(level, line);
  }
  if (Sink()) {
    Sink()(level, line);
    return;
  }
  const char* tag = level == LogLevel::Error ? "E " : (level == LogLevel::Warning ? "W " : "I ");
  // A string_view need not end in a null byte, so the precision bounds the read.
  std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(line.size()), line.data());
}

void Log::SetEnabled(bool on) { g_enabled = on; }
bool Log::Enabled() { return g_enabled || g_forceOn; }
void Log::SetForceOn(bool on) { g_forceOn = on; }
void Log::SetSink(std::function<void(LogLevel, std::string_view)> sink) { Sink() = std::move(sink); }

int Log::AddListener(std::function<void(LogLevel, std::string_view)> fn) {
  std::lock_guard<std::recursive_mutex> lock(WriteMutex());
  static int next = 0;
  // Ids start at 1 and are not reused: after removing 1 of 1 and 2, the next is 3.
  Listeners().push_back({++next, std::move(fn)});
  return next;
}

void Log::RemoveListener(int id) {
  std::lock_guard<std::recursive_mutex> lock(WriteMutex());
  auto& l = Listeners();
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i].id == id) {
      l.erase(l.begin() + static_cast<long>(i));
      return;
    }
}

}  // namespace eng
