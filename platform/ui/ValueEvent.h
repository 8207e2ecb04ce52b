#pragma once
// A scene event that passes a value (a slider's float, a toggle's bool): calls set up in scene
// data run first, in order, then listeners added at run time. RemoveAllListeners removes only
// the run-time listeners, like SceneEvent.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

template <class T>
class ValueEvent {
 public:
  struct PersistentCall {
    std::string description;  // "target/path:Component.Op" for logs and dumps
    std::function<void(T)> fn;
  };

  // Runs every call with `value`; a call may rewire this very event.
  void Invoke(T value) const {
    auto persistent = persistent_;
    for (auto& c : persistent)
      if (c.fn) c.fn(value);
    auto listeners = listeners_;
    for (auto& l : listeners)
      if (l.second) l.second(value);
  }
  // Adds a run-time listener; the id removes it again.
  int AddListener(std::function<void(T)> fn) {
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
  int persistentCount() const { return static_cast<int>(persistent_.size()); }
  const std::vector<PersistentCall>& persistentCalls() const { return persistent_; }
  void AddPersistentCall(PersistentCall c) { persistent_.push_back(std::move(c)); }
  void ClearPersistentCalls() { persistent_.clear(); }

 private:
  std::vector<PersistentCall> persistent_;
  std::vector<std::pair<int, std::function<void(T)>>> listeners_;
  int nextId_ = 0;
};

}  // namespace eng
