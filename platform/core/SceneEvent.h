#pragma once
// A scene event: calls set up in scene data (run first, in order) plus listeners added at run
// time. RemoveAllListeners removes only the run-time listeners, like the engine's own events.
// SceneEvent passes nothing; BasicSceneEvent<T> passes a value (a slider's float, a toggle's
// bool) to every call.
//
// An invoke runs the calls and the listeners as they were when it reached them: a call may
// rewire this very event (the context buttons do), add or remove listeners, invoke it again or
// destroy it, and the invoke still runs the rest of what it started with. It walks the lists in
// place; only a change made while it walks them copies the list it is walking (or, when the
// change empties the list or the event goes, hands the old storage to the invoke).
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

template <class... Args>
class BasicSceneEvent {
 public:
  struct PersistentCall {
    std::string description;  // "target/path:Component.Op" for logs and dumps
    std::function<void(Args...)> fn;
  };

  BasicSceneEvent() = default;
  BasicSceneEvent(const BasicSceneEvent& o) : persistent_(o.persistent_), listeners_(o.listeners_), nextId_(o.nextId_) {}
  BasicSceneEvent(BasicSceneEvent&& o) noexcept : nextId_(o.nextId_) { TakeFrom(o); }
  BasicSceneEvent& operator=(const BasicSceneEvent& o) {
    if (this == &o) return *this;
    KeepPersistent(false);
    KeepListeners(false);
    persistent_ = o.persistent_;
    listeners_ = o.listeners_;
    nextId_ = o.nextId_;
    return *this;
  }
  BasicSceneEvent& operator=(BasicSceneEvent&& o) noexcept {
    if (this == &o) return *this;
    KeepPersistent(false);
    KeepListeners(false);
    nextId_ = o.nextId_;
    TakeFrom(o);
    return *this;
  }
  ~BasicSceneEvent() {
    if (!innermost_) return;
    KeepPersistent(false);
    KeepListeners(false);
    for (Frame* f = innermost_; f; f = f->outer) f->owner = nullptr;
  }

  void Invoke(Args... args) const {
    Frame f(this);
    f.persistent = persistent_.data();
    const size_t np = persistent_.size();
    for (size_t i = 0; i < np; ++i)
      if (f.persistent[i].fn) f.persistent[i].fn(args...);
    // Listeners as they are now: a persistent call may have added some.
    if (!f.owner) return;
    f.listeners = listeners_.data();
    const size_t nl = listeners_.size();
    for (size_t i = 0; i < nl; ++i)
      if (f.listeners[i].second) f.listeners[i].second(args...);
  }
  // Adds a run-time listener; the id removes it again.
  int AddListener(std::function<void(Args...)> fn) {
    KeepListeners(true);
    listeners_.emplace_back(++nextId_, std::move(fn));
    return nextId_;
  }
  void RemoveListener(int id) {
    for (size_t i = 0; i < listeners_.size(); ++i)
      if (listeners_[i].first == id) {
        KeepListeners(listeners_.size() > 1);
        if (listeners_.empty()) return;
        listeners_.erase(listeners_.begin() + static_cast<long>(i));
        return;
      }
  }
  void RemoveAllListeners() {
    KeepListeners(false);
    listeners_.clear();
  }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  // The id of the only run-time listener; 0 when there are none or several.
  int soleListenerId() const { return listeners_.size() == 1 ? listeners_[0].first : 0; }
  int persistentCount() const { return static_cast<int>(persistent_.size()); }
  const std::vector<PersistentCall>& persistentCalls() const { return persistent_; }
  void AddPersistentCall(PersistentCall c) {
    KeepPersistent(true);
    persistent_.push_back(std::move(c));
  }
  void ClearPersistentCalls() {
    KeepPersistent(false);
    persistent_.clear();
  }

 private:
  using Listener = std::pair<int, std::function<void(Args...)>>;

  // One running invoke; they nest when a call invokes the event again.
  struct Frame {
    explicit Frame(const BasicSceneEvent* e) : owner(e), outer(e->innermost_) { e->innermost_ = this; }
    ~Frame() {
      if (owner) owner->innermost_ = outer;
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    const BasicSceneEvent* owner;  // nullptr once the event is gone
    Frame* outer;
    const PersistentCall* persistent = nullptr;  // the storage this invoke walks
    const Listener* listeners = nullptr;
    std::vector<PersistentCall> keptPersistent;  // that storage, once the event let go of it
    std::vector<Listener> keptListeners;
  };

  // Before persistent_ changes: if an invoke walks its storage, that invoke (the outermost of
  // those, which ends last) takes the storage over; the event goes on with a copy when `copy`.
  void KeepPersistent(bool copy) {
    if (!innermost_ || persistent_.empty()) return;
    Frame* holder = nullptr;
    for (Frame* f = innermost_; f; f = f->outer)
      if (f->persistent == persistent_.data()) holder = f;
    if (!holder) return;
    holder->keptPersistent = std::move(persistent_);
    persistent_.clear();
    if (copy) persistent_ = holder->keptPersistent;
  }
  void KeepListeners(bool copy) {
    if (!innermost_ || listeners_.empty()) return;
    Frame* holder = nullptr;
    for (Frame* f = innermost_; f; f = f->outer)
      if (f->listeners == listeners_.data()) holder = f;
    if (!holder) return;
    holder->keptListeners = std::move(listeners_);
    listeners_.clear();
    if (copy) listeners_ = holder->keptListeners;
  }
  // Moves o's lists here. Lists that a running invoke of o walks stay with o (copied here).
  void TakeFrom(BasicSceneEvent& o) {
    if (o.innermost_) {
      persistent_ = o.persistent_;
      listeners_ = o.listeners_;
    } else {
      persistent_ = std::move(o.persistent_);
      listeners_ = std::move(o.listeners_);
    }
  }

  std::vector<PersistentCall> persistent_;
  std::vector<Listener> listeners_;
  int nextId_ = 0;
  mutable Frame* innermost_ = nullptr;
};

using SceneEvent = BasicSceneEvent<>;

}  // namespace eng
