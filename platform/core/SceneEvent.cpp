#include "platform/core/SceneEvent.h"

namespace eng {

void SceneEvent::Invoke() const {
  // Copies: a call may rewire this very event (the context buttons do).
  auto persistent = persistent_;
  for (auto& c : persistent)
    if (c.fn) c.fn();
  auto listeners = listeners_;
  for (auto& l : listeners)
    if (l) l();
}

}  // namespace eng
