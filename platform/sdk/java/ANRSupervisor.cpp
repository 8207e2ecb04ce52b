/*
 * Detects a stalled main thread by comparing the time of its last frame beat with a limit. Beat,
 * hooked into the input stage, refreshes that time; Watch, on its own thread, checks it and writes
 * a report as soon as the limit is passed, while the stall still lasts. The next Beat finds the
 * flag Watch left and logs the full length. One lock covers beat and flag, another the stop
 * request; Watch takes the second and then the first, so code needing both must keep that order.
 */
#include "platform/sdk/java/ANRSupervisor.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/HookOrder.h"
#include "platform/core/Log.h"
#include "platform/sdk/SdkConfig.h"
#include "platform/sdk/firebase/CrashReporter.h"
#include "platform/sdk/firebase/FirebaseAnalytics.h"
#include "platform/sdk/java/AndroidJavaClass.h"
#include "platform/storage/DataFolder.h"

namespace eng::sdk {
namespace {

using Clock = std::chrono::steady_clock;

double NowS() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

struct State {
  bool created = false;
  int hook = -1;
  double limit = 5;
  std::string folder, build;
  // The beat and the watchdog's verdict change together under beatMu, so a stall is flagged
  // (and reported) once however the two threads interleave.
  std::mutex beatMu;
  double lastBeat = 0;
  bool flagged = false;  // the watchdog saw the current stall pass the limit
  double stallFrom = 0;
  std::thread thread;
  std::mutex mu;
  std::condition_variable cv;
  bool stop = false;
  int started = 0;
  int reported = 0;
  double lastLength = 0;
};
State& S() {
  static State* s = new State();
  return *s;
}

// Main thread, each frame: the heartbeat, and the report of a stall that just ended.
void Beat() {
  State& s = S();
  double now = NowS();
  bool ended = false;
  double from = 0;
  {
    std::lock_guard<std::mutex> lock(s.beatMu);
    // Reading and clearing the flag in one locked step with the new beat makes each flagged stall
    // end exactly once.
    ended = s.flagged;
    from = s.stallFrom;
    s.flagged = false;
    s.lastBeat = now;
  }
  if (ended) {
    // Measured from the last beat before the stall, not from the verdict: with a limit of 5, a
    // last beat at 100 and this one at 107.5, it gives 7.5 s.
    double length = now - from;
    char buf[96];
    std::snprintf(buf, sizeof buf, "ANR: the main thread did not respond for %.1f s", length);
    Log::Error(buf);
    ++s.reported;
    s.lastLength = length;
    FirebaseAnalytics::LogEvent("ANR");
  }
}

void Watch() {
  State& s = S();
  std::unique_lock<std::mutex> lock(s.mu);
  while (!s.stop) {
    // Polling every 50 ms bounds how late a stall is noticed. An early or spurious wake only
    // brings the next check forward.
    s.cv.wait_for(lock, std::chrono::milliseconds(50));
    if (s.stop) break;
    bool report = false;
    {
      std::lock_guard<std::mutex> beat(s.beatMu);
      // The flag limits a stall to one report, however many polls it lasts.
      if (!s.flagged && NowS() - s.lastBeat > s.limit) {
        s.stallFrom = s.lastBeat;
        s.flagged = true;
        report = true;
      }
    }
    if (report) {
      char detail[96];
      std::snprintf(detail, sizeof detail, "the main thread did not respond for over %.1f s", s.limit);
      // Written after beatMu is released, so a main thread that recovers can beat without waiting
      // for the file. mu is still held, so Stop waits for the report to finish.
      CrashReporter::WriteReport(s.folder, "anr", detail, s.build);
    }
  }
}

// Runs during static initialisation, so the class can be looked up without a set-up call.
[[maybe_unused]] const bool kRegistered = [] {
  ANRSupervisor::RegisterJavaClass();
  Engine::AddShutdownHook(&ANRSupervisor::Stop);
  return true;
}();

}  // namespace

void ANRSupervisor::RegisterJavaClass() {
  // The test entry reads the limit when called; at 5 it sleeps 6 seconds, leaving the 50 ms poll
  // ample room to notice.
  AndroidJavaClass::Register(kClassName, {{"create", &ANRSupervisor::create},
                                          {"start", &ANRSupervisor::start},
                                          {"generateANROnMainThreadTEST", [] { ANRSupervisor::Stall(S().limit + 1); }}});
}

void ANRSupervisor::create() {
  State& s = S();
  s.limit = SdkConfig::Get().anrLimitSeconds;
  s.folder = DataFolder::Path();
  s.build = SdkConfig::Get().appVersion;
  {
    std::lock_guard<std::mutex> lock(s.beatMu);
    s.lastBeat = NowS();
  }
  // The hook is added once and outlives Stop, so repeated create calls do not make Beat run twice
  // a frame.
  if (s.hook < 0) s.hook = Engine::AddHook(Stage::Input, &Beat, hook_order::kAnrHeartbeat);
  s.created = true;
}

void ANRSupervisor::start() {
  State& s = S();
  if (!s.created) create();
  if (s.thread.joinable()) {
    Log::Info("ANRSupervisor: already running");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(s.beatMu);
    // Without a fresh beat, the time between create or an earlier run and this start would count
    // as a stall.
    s.lastBeat = NowS();
    s.flagged = false;
  }
  {
    std::lock_guard<std::mutex> lock(s.mu);
    s.stop = false;
  }
  ++s.started;
  s.thread = std::thread(&Watch);
}

void ANRSupervisor::Stall(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

bool ANRSupervisor::running() { return S().thread.joinable(); }
int ANRSupervisor::threadsStarted() { return S().started; }
int ANRSupervisor::stallsReported() { return S().reported; }
double ANRSupervisor::lastStallSeconds() { return S().lastLength; }

void ANRSupervisor::Stop() {
  State& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mu);
    s.stop = true;
  }
  s.cv.notify_all();
  // Joining makes the thread non-joinable, which is what running() and a later start() test. Only
  // then is the flag cleared, as Watch can no longer set it.
  if (s.thread.joinable()) s.thread.join();
  std::lock_guard<std::mutex> lock(s.beatMu);
  s.flagged = false;
}

}  // namespace eng::sdk
