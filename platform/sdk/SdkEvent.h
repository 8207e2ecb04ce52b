#pragma once
// A multicast event of an outside SDK, shaped like the C# events the game subscribes with += and
// -=: handlers run in the order they were added; adding the same handler twice runs it twice.
// Handlers are raised on the main thread only (the stand-ins marshal through MainThread).
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace eng::sdk {

template <class... Args>
class SdkEvent {
 public:
  using Handler = std::function<void(Args...)>;
  // Adds a handler; the token takes it off again.
  uint64_t Subscribe(Handler h) {
    uint64_t id = ++next_;
    handlers_.push_back({id, std::move(h)});
    return id;
  }
  void Unsubscribe(uint64_t token) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
      if (it->first == token) {
        handlers_.erase(it);
        return;
      }
  }
  void Clear() { handlers_.clear(); }
  std::size_t Count() const { return handlers_.size(); }
  // Runs every handler on a copy of the list, so a handler may subscribe or unsubscribe.
  void Invoke(Args... args) const {
    auto copy = handlers_;
    for (auto& h : copy)
      if (h.second) h.second(args...);
  }

 private:
  std::vector<std::pair<uint64_t, Handler>> handlers_;
  uint64_t next_ = 0;
};

}  // namespace eng::sdk
