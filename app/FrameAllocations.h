#pragma once
// Heap allocations per steady frame of a `--frames N` run, logged at its end with --dev-logs.
// Steady means the second half of the run: the first half loads the scene and lets pools,
// buffers and caches reach their size.

namespace app {

class FrameAllocations {
 public:
  explicit FrameAllocations(int frames) : frames_(frames) {}
  // After frame `frame` (counted from 1) has run.
  void AfterFrame(int frame);
  // Logs the figure (nothing when the run was shorter than two frames or stopped early).
  void Report() const;

 private:
  int frames_;
  int from_ = 0;      // last frame before the counted ones
  int counted_ = 0;
  long long startTotal_ = 0, startBullet_ = 0, total_ = 0, bullet_ = 0;
};

}  // namespace app
