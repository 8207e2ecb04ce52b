/*
 * Starts a thread per call and keeps its handle in a mutex-guarded list until JoinAll waits for
 * it. JoinAll is registered as an engine shutdown hook while statics are initialised.
 */
#include "platform/sdk/Workers.h"

#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"

namespace eng::sdk {
namespace {

struct Pool {
  std::mutex mu;
  std::vector<std::thread> threads;
  ~Pool() { Workers::JoinAll(); }
};
Pool& P() {
  static Pool p;
  return p;
}
const std::thread::id g_main = std::this_thread::get_id();  // static init runs on the main thread
[[maybe_unused]] const bool kHook = (Engine::AddShutdownHook(&Workers::JoinAll), true);

}  // namespace

void Workers::Run(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(P().mu);
  P().threads.emplace_back(std::move(fn));
}

void Workers::JoinAll() {
  // Joins outside the lock, so a worker can still call Run meanwhile; the loop then collects that
  // thread too.
  for (;;) {
    std::vector<std::thread> batch;
    {
      std::lock_guard<std::mutex> lock(P().mu);
      batch.swap(P().threads);
    }
    if (batch.empty()) return;
    for (auto& t : batch)
      if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
  }
}

bool Workers::OnMainThread() { return std::this_thread::get_id() == g_main; }

}  // namespace eng::sdk
