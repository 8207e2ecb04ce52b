#pragma once
// A long-running operation (scene load, HTTP request) that routines can wait on.
#include <functional>
#include <memory>
#include <vector>

namespace eng {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  bool isDone() const { return done_; }
  float progress() const { return progress_; }
  // Scene loads only: while false, a load that has finished loading holds at progress 0.9.
  bool allowSceneActivation = true;
  // Runs on the main thread when the operation completes (at once if it already has).
  void OnCompleted(std::function<void(AsyncOperation&)> cb);

  // For implementers.
  void SetProgress(float p) { progress_ = p; }
  void Complete();

 private:
  bool done_ = false;
  float progress_ = 0;
  std::vector<std::function<void(AsyncOperation&)>> callbacks_;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace eng
