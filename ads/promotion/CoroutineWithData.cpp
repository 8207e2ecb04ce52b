#include "ads/promotion/CoroutineWithData.h"

CoroutineWithData::CoroutineWithData(eng::Component* owner, Target target) : state_(std::make_shared<State>()) {
  auto s = state_;
  eng::Routine r = target([s](bool v) { s->result = v; });
  if (!owner) {
    s->done = true;
    return;
  }
  coroutine = owner->StartRoutine(Run(s, std::move(r)));
  if (!coroutine) s->done = true;
}

eng::Routine CoroutineWithData::Run(std::shared_ptr<State> s, eng::Routine target) {
  // Marks the end even when the owner stops this runner: waiters never hang on it.
  struct End {
    std::shared_ptr<State> s;
    ~End() { s->done = true; }
  } end{s};
  co_await std::move(target);
}
