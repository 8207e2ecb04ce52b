/*
 * Runs coroutines as cooperative routines tied to an owning component. Starting one puts its
 * handle in a slot table and runs it at once to its first wait; awaiting stores a WaitState in the
 * promise, and each ResumeReady pass resumes those whose wait is over. The table owns a started
 * coroutine and destroys its frame when it ends, is stopped or loses its owner. Routine code can
 * start and stop others while it runs, so slots are looked up again after it has run. Ids carry a
 * generation, so an old id does not match a slot's next routine.
 */
#include "platform/core/Routine.h"

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace eng {
namespace {

struct Entry {
  // Raised at each release; starting from 1 also keeps real ids apart from 0.
  uint32_t generation = 1;
  bool live = false;
  // Set while the coroutine is on the call stack, where its frame must not be destroyed.
  bool running = false;
  bool stopRequested = false;
  // The pass during which the routine started, so that same pass does not resume it again.
  uint64_t createdPass = 0;
  Ref<Component> owner;
  Routine::Handle h;
};

struct Scheduler {
  std::vector<Entry> slots{Entry{}};  // slot 0 unused: id 0 means "no routine"
  std::vector<uint32_t> freeList;
  uint64_t pass = 0;
  size_t liveCount = 0;
};

Scheduler& S() {
  static Scheduler& s = *new Scheduler();  // never destroyed: see Engine::Shutdown
  return s;
}

// Slot 1 at generation 1 gives 4294967297; after one release the same slot gives 8589934593, and
// the first id no longer matches.
uint64_t MakeId(uint32_t slot, uint32_t gen) { return (uint64_t(gen) << 32) | slot; }

Entry* Find(uint64_t id) {
  Scheduler& s = S();
  uint32_t slot = static_cast<uint32_t>(id & 0xffffffffu);
  uint32_t gen = static_cast<uint32_t>(id >> 32);
  if (slot == 0 || slot >= s.slots.size()) return nullptr;
  Entry& e = s.slots[slot];
  return (e.live && e.generation == gen) ? &e : nullptr;
}

// The entry is emptied and put on the free list before the frame is destroyed. Destructors may
// re-enter the scheduler, reuse this slot or grow the vector, so e is not touched after destroy().
void Release(uint32_t slot) {
  Scheduler& s = S();
  Entry& e = s.slots[slot];
  Routine::Handle h = e.h;
  e.h = {};
  e.live = false;
  e.running = false;
  e.stopRequested = false;
  e.owner.Reset();
  ++e.generation;
  s.freeList.push_back(slot);
  --s.liveCount;
  if (h) h.destroy();  // may run destructors that start or stop other routines
}

// Runs the routine in `slot` until its next wait; releases it when it ends.
void ResumeSlot(uint32_t slot) {
  Scheduler& s = S();
  Routine::Handle h = s.slots[slot].h;
  s.slots[slot].running = true;
  // Clears the previous wait, so whatever the coroutine awaits next starts from a blank state.
  h.promise().wait = WaitState{};
  h.resume();
  Entry& e = s.slots[slot];  // the vector may have grown while it ran
  e.running = false;
  if (h.done() || e.stopRequested) Release(slot);
}

// Timed waits also need a later frame, so a wait of 0 seconds still pauses until the next one. A
// wait issued in frame 10 until 2.5 ends on the first pass with frame 11 or later and time 2.5 or
// later. Empty predicates and operations count as finished.
bool Ready(const WaitState& w) {
  switch (w.kind) {
    case WaitKind::None:
      return true;
    case WaitKind::Frame:
      return Time::frameCount > w.issuedFrame;
    case WaitKind::GameTime:
      return Time::frameCount > w.issuedFrame && Time::timeD >= w.until;
    case WaitKind::RealTime:
      return Time::frameCount > w.issuedFrame && Time::realtimeD >= w.until;
    case WaitKind::Until:
      return !w.pred || w.pred();
    case WaitKind::While:
      return !w.pred || !w.pred();
    case WaitKind::Operation:
      return !w.op || w.op->isDone();
    case WaitKind::Child:
      // True whether the child ended or was stopped, even if its slot is already in use again.
      return Find(w.child) == nullptr;
  }
  return true;
}

// The entry and the promise are filled in before the first resume, because the routine may start
// children or stop itself straight away. Returns 0 if it finished during that first run.
uint64_t StartHandle(Component* owner, Routine::Handle h) {
  Scheduler& s = S();
  uint32_t slot;
  if (!s.freeList.empty()) {
    slot = s.freeList.back();
    s.freeList.pop_back();
  } else {
    slot = static_cast<uint32_t>(s.slots.size());
    s.slots.push_back(Entry{});
  }
  Entry& e = s.slots[slot];
  e.live = true;
  e.h = h;
  e.owner = owner;
  e.createdPass = s.pass;
  ++s.liveCount;
  uint64_t id = MakeId(slot, e.generation);
  h.promise().id = id;
  h.promise().owner = owner;
  ResumeSlot(slot);
  return Find(id) ? id : 0;
}

}  // namespace

// Logging without rethrowing lets the coroutine reach its end, so its slot is released as usual
// and the exception does not escape into ResumeReady. A waiting parent simply goes on.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& ex) {
    Log::Error(std::string("routine ended by an exception: ") + ex.what());
  } catch (...) {
    Log::Error("routine ended by an unknown exception");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

// Destroys a coroutine that was never started; starting or awaiting takes the handle out first.
Routine::~Routine() {
  if (h_) h_.destroy();
}

// Runs the child under the parent's owner up to its first wait. If the child has to wait, the
// parent resumes on a pass that finds it gone: the same pass if the child's slot comes earlier in
// the table, otherwise the next.
bool Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
  Handle child = Release();
  if (!child) return false;
  uint64_t id = StartHandle(parent.promise().owner, child);
  if (id == 0) return false;  // the child ended at once: go on without a frame's pause
  parent.promise().wait.kind = WaitKind::Child;
  parent.promise().wait.child = id;
  return true;
}

static void Issue(std::coroutine_handle<Routine::promise_type> h, WaitKind k) {
  WaitState& w = h.promise().wait;
  w.kind = k;
  w.issuedFrame = Time::frameCount;
}

void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  Issue(h, WaitKind::GameTime);
  // Stores a deadline, not a countdown: at time 10 a wait of 2 seconds ends at 12.
  h.promise().wait.until = Time::timeD + seconds;
}
void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  Issue(h, WaitKind::RealTime);
  h.promise().wait.until = Time::realtimeD + seconds;
}
void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  Issue(h, WaitKind::Frame);
}
void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  Issue(h, WaitKind::Until);
  h.promise().wait.pred = std::move(pred);
}
void WaitWhile::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  Issue(h, WaitKind::While);
  h.promise().wait.pred = std::move(pred);
}
void WaitOperation::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  Issue(h, WaitKind::Operation);
  h.promise().wait.op = std::move(op);
}
// A routine that has already ended, or an empty handle, causes no pause.
bool WaitRoutine::await_ready() const { return Find(handle.id) == nullptr; }
void WaitRoutine::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  Issue(h, WaitKind::Child);
  h.promise().wait.child = handle.id;
}

RoutineHandle Routines::Start(Component* owner, Routine r) {
  Routine::Handle h = r.Release();
  if (!h) return {};
  return RoutineHandle{StartHandle(owner, h)};
}

// Ids of ended routines are ignored, so stopping twice does no harm.
void Routines::Stop(RoutineHandle handle) {
  Entry* e = Find(handle.id);
  if (!e) return;
  if (e->running) {
    e->stopRequested = true;  // destroyed once it suspends
    return;
  }
  Release(static_cast<uint32_t>(handle.id & 0xffffffffu));
}

void Routines::StopAll(const Component* owner) {
  Scheduler& s = S();
  if (s.liveCount == 0) return;  // the slots of ended routines stay: nothing to scan for
  for (uint32_t i = 1; i < s.slots.size(); ++i) {
    Entry& e = s.slots[i];
    if (!e.live || e.h.promise().owner != owner) continue;
    if (e.running)
      e.stopRequested = true;
    else
      Release(i);
  }
}

bool Routines::IsRunning(RoutineHandle h) { return Find(h.id) != nullptr; }

size_t Routines::Count() { return S().liveCount; }

// The size is read again on each step because resumed routines may add slots. A routine started
// during this pass carries its number and waits for the next.
void Routines::ResumeReady() {
  Scheduler& s = S();
  ++s.pass;
  for (uint32_t i = 1; i < s.slots.size(); ++i) {
    Entry& e = s.slots[i];
    if (!e.live || e.running || e.createdPass == s.pass) continue;
    // A null owner reads the same way, so such a routine gets no further than its first wait.
    if (!e.owner) {  // owner gone without telling us
      Release(i);
      continue;
    }
    if (!Ready(e.h.promise().wait)) continue;
    ResumeSlot(i);
  }
}

// Routines now on the call stack are skipped, so one that calls this carries on.
void Routines::Clear() {
  Scheduler& s = S();
  for (uint32_t i = 1; i < s.slots.size(); ++i)
    if (s.slots[i].live && !s.slots[i].running) Release(i);
}

}  // namespace eng
