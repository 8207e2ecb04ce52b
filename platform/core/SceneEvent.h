#pragma once
// A scene event: calls set up in scene data (run first, in order) plus listeners added at run
// time. RemoveAllListeners removes only the run-time listeners, like the engine's own events.
// SceneEvent passes nothing; BasicSceneEvent<T> passes a value (a slider's float, a toggle's
// bool) to every call.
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

  // Runs every call; copies first, since a call may rewire this very event (the context
  // buttons do).
  void Invoke(Args... args) const {
    auto persistent = persistent_;
    for (auto& c : persistent)
      if (c.fn) c.fn(args...);
    auto listeners = listeners_;
    for (auto& l : listeners)
      if (l.second) l.second(args...);
  }
  // Adds a run-time listener; the id removes it again.
  int AddListener(std::function<void(Args...)> fn) {
    listeners_.emplace_back(++nextId_, std::move(fn));
    return nextId_;
  }
  void RemoveListener(int id) {
    for (size_t i = 0; i < listeners_.size(); ++i)
      if (listeners_[i].first == id) {
        listeners_.erase(listeners_.begin() + static_cast<long>(i));
        return;
      }
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  // The id of the only run-time listener; 0 when there are none or several.
  int soleListenerId() const { return listeners_.size() == 1 ? listeners_[0].first : 0; }
  int persistentCount() const { return static_cast<int>(persistent_.size()); }
  const std::vector<PersistentCall>& persistentCalls() const { return persistent_; }
  void AddPersistentCall(PersistentCall c) { persistent_.push_back(std::move(c)); }
  void ClearPersistentCalls() { persistent_.clear(); }

 private:
  std::vector<PersistentCall> persistent_;
  std::vector<std::pair<int, std::function<void(Args...)>>> listeners_;
  int nextId_ = 0;
};

using SceneEvent = BasicSceneEvent<>;

}  // namespace eng
