#pragma once
// Runs a routine on an owner component and keeps the last value it produced. The target gets a
// `produce` call; waiters wait on `done()` (co_await eng::WaitUntil([c]{ return c->done(); })).
#include <functional>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class CoroutineWithData {
 public:
  using Produce = std::function<void(bool)>;
  using Target = std::function<eng::Routine(Produce)>;

  // Starts the runner on `owner` at once.
  CoroutineWithData(eng::Component* owner, Target target);

  eng::RoutineHandle coroutine;
  // The last value produced (false until one is).
  bool result() const { return state_->result; }
  // The target has ended (or its owner went away before it could start).
  bool done() const { return state_->done; }

 private:
  struct State {
    bool result = false;
    bool done = false;
  };
  static eng::Routine Run(std::shared_ptr<State> s, eng::Routine target);
  std::shared_ptr<State> state_;
};
