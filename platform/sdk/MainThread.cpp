#include "platform/sdk/MainThread.h"

#include <deque>
#include <mutex>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/HookOrder.h"

namespace eng::sdk {

namespace {

struct Queue {
  std::mutex m;
  std::deque<std::function<void()>> calls;
  std::thread::id main;
  bool installed = false;
};

Queue& Q() {
  static Queue q;
  return q;
}

}  // namespace

void MainThread::Post(std::function<void()> fn) {
  if (!fn) return;
  Queue& q = Q();
  std::lock_guard<std::mutex> lock(q.m);
  q.calls.push_back(std::move(fn));
}

bool MainThread::IsMainThread() {
  Queue& q = Q();
  std::lock_guard<std::mutex> lock(q.m);
  return !q.installed || q.main == std::this_thread::get_id();
}

void MainThread::Drain() {
  Queue& q = Q();
  // One call at a time, outside the lock: a handler may post again (it then runs in this pass).
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard<std::mutex> lock(q.m);
      if (q.calls.empty()) return;
      fn = std::move(q.calls.front());
      q.calls.pop_front();
    }
    fn();
  }
}

void MainThread::Install() {
  Queue& q = Q();
  {
    std::lock_guard<std::mutex> lock(q.m);
    if (q.installed) return;
    q.installed = true;
    q.main = std::this_thread::get_id();
  }
  // Before the UI dispatch of the same stage, so a handler's UI changes are seen this frame.
  Engine::AddHook(Stage::Input, [] { Drain(); }, hook_order::kMainThreadQueue);
  // Calls queued for a world that is gone must not run in the next one.
  Engine::AddShutdownHook([] {
    Queue& qq = Q();
    std::lock_guard<std::mutex> lock(qq.m);
    qq.calls.clear();
  });
}

std::size_t MainThread::Pending() {
  Queue& q = Q();
  std::lock_guard<std::mutex> lock(q.m);
  return q.calls.size();
}

}  // namespace eng::sdk
