#pragma once
// A scene event: calls set up in scene data (run first, in order) plus listeners added at run
// time. RemoveAllListeners removes only the run-time listeners, like the engine's own events.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class SceneEvent {
 public:
  struct PersistentCall {
    std::string description;  // "target/path:Component.Op" for logs and dumps
    std::function<void()> fn;
  };

  void Invoke() const;
  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  int persistentCount() const { return static_cast<int>(persistent_.size()); }
  const std::vector<PersistentCall>& persistentCalls() const { return persistent_; }
  void AddPersistentCall(PersistentCall c) { persistent_.push_back(std::move(c)); }
  void ClearPersistentCalls() { persistent_.clear(); }

 private:
  std::vector<PersistentCall> persistent_;
  std::vector<std::function<void()>> listeners_;
};

}  // namespace eng
