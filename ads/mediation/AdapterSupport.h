#pragma once
// What the two network adapters share: their subscriptions to the SDK's events (kept so that a
// destroyed adapter leaves no handler behind) and the short record of the events they handled,
// which the scenario runner's dump shows.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class AdapterSubscriptions {
 public:
  // Subscribes `handler` to `event`; Clear takes it off again.
  template <class E, class H>
  void Add(E& event, H handler) {
    auto token = event.Subscribe(std::move(handler));
    offs_.push_back([&event, token] { event.Unsubscribe(token); });
  }
  void Clear() {
    for (auto& off : offs_) off();
    offs_.clear();
  }
  std::size_t size() const { return offs_.size(); }
  ~AdapterSubscriptions() { Clear(); }

 private:
  std::vector<std::function<void()>> offs_;
};

// The last events an adapter handled, oldest first.
class AdapterEventLog {
 public:
  static constexpr std::size_t kKeep = 16;
  void Add(std::string e) {
    if (events_.size() == kKeep) events_.pop_front();
    events_.push_back(std::move(e));
  }
  const std::deque<std::string>& events() const { return events_; }
  void Clear() { events_.clear(); }

 private:
  std::deque<std::string> events_;
};
