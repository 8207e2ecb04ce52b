/*
 * Runs completion callbacks once each, in the order added.
 */
#include "platform/core/AsyncOperation.h"

namespace eng {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> cb) {
  if (done_) {
    cb(*this);
    return;
  }
  callbacks_.push_back(std::move(cb));
}

void AsyncOperation::Complete() {
  if (done_) return;
  // Set before the callbacks run, so a nested Complete returns at once.
  done_ = true;
  progress_ = 1.0f;
  auto cbs = std::move(callbacks_);
  callbacks_.clear();
  for (auto& cb : cbs) cb(*this);
}

}  // namespace eng
