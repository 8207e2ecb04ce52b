#pragma once
// Worker threads of the outside-package stand-ins (callbacks that a phone SDK delivers on its
// own threads). Each engine shutdown, and the end of the process, joins them, so no callback
// outlives the state it reports to.
#include <functional>

namespace eng::sdk {

class Workers {
 public:
  // Runs `fn` on a new worker thread.
  static void Run(std::function<void()> fn);
  // Waits for every worker started so far.
  static void JoinAll();
  // Whether the calling thread is the one that first used the engine (the main thread).
  static bool OnMainThread();
};

}  // namespace eng::sdk
