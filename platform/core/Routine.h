#pragma once
// Wait routines: C++20 coroutines that the engine resumes once per frame, after Update.
//
//   Routine Component::Blink() {
//     co_await WaitForSeconds(1);        // game time: stalls while timeScale is 0
//     co_await WaitForSecondsRealtime(3); // real time: goes on while the game is stopped
//     co_await NextFrame();
//     co_await WaitUntil([this] { return ready; });
//     co_await someAsyncOperation;        // AsyncOperationPtr
//     co_await OtherRoutine();            // runs the child to its end first
//   }
//
// Started with Component::StartRoutine, a routine runs at once up to its first wait. It ends with
// its body, with StopRoutine / StopAllRoutines, or when its component's object is deactivated or
// destroyed; ending runs the destructors of its locals.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/AsyncOperation.h"

namespace eng {

class Component;

struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind : uint8_t { None, Frame, GameTime, RealTime, Until, While, Operation, Child };

struct WaitState {
  WaitKind kind = WaitKind::None;
  int issuedFrame = 0;
  double until = 0;
  std::function<bool()> pred;
  AsyncOperationPtr op;
  uint64_t child = 0;
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    uint64_t id = 0;             // the scheduler's handle of this routine
    Component* owner = nullptr;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();
  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

  // Awaiting a routine runs it as a child of the awaiting one (same owner).
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<promise_type> parent);
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
  std::function<bool()> pred;
  bool await_ready() const { return pred && pred(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};
struct WaitWhile {
  explicit WaitWhile(std::function<bool()> p) : pred(std::move(p)) {}
  std::function<bool()> pred;
  bool await_ready() const { return !pred || !pred(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};
struct WaitOperation {
  explicit WaitOperation(AsyncOperationPtr o) : op(std::move(o)) {}
  AsyncOperationPtr op;
  bool await_ready() const { return !op || op->isDone(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};
// Waits until another routine (by handle) has ended.
struct WaitRoutine {
  explicit WaitRoutine(RoutineHandle r) : handle(r) {}
  RoutineHandle handle;
  bool await_ready() const;
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};

inline WaitOperation operator co_await(AsyncOperationPtr op) { return WaitOperation(std::move(op)); }

// The scheduler behind StartRoutine. One per process, driven by the frame loop.
class Routines {
 public:
  static RoutineHandle Start(Component* owner, Routine r);
  static void Stop(RoutineHandle h);
  static void StopAll(const Component* owner);
  static bool IsRunning(RoutineHandle h);
  static void ResumeReady();  // frame stage 4
  static size_t Count();
  static void Clear();        // drops every routine (engine shutdown, tests)
};

}  // namespace eng
