#pragma once
// Calls that outside SDKs raise on their own threads, carried over to the engine's main thread.
// Anything may Post from any thread; the frame's input stage runs the posted calls in the order
// they were posted, so handlers that touch scene objects never run beside the frame.
#include <cstddef>
#include <functional>

namespace eng::sdk {

class MainThread {
 public:
  // Queues `fn` for the main thread (thread-safe).
  static void Post(std::function<void()> fn);
  // True on the thread that runs the frames (the one that first called Install).
  static bool IsMainThread();
  // Runs every call posted so far (main thread; also the input-stage hook).
  static void Drain();
  // Adds the input-stage hook once per process and records the main thread.
  static void Install();
  // Calls waiting to run.
  static std::size_t Pending();
};

}  // namespace eng::sdk
