#pragma once
// Heap allocations per steady frame of a `--frames N` run, logged at its end with --dev-logs.
// Steady means the second half of the run (the first half loads the scene and lets pools,
// buffers and caches reach their size) without the frames that boot downloads (in-house ads and
// their videos) or ad network requests (a load, the first banner) were in flight in: those end
// at a wall-clock time, which a run at a fixed frame time reaches after any number of frames.
// Their allocations are counted apart and shown in the same line.

namespace app {

class FrameAllocations {
 public:
  explicit FrameAllocations(int frames) : frames_(frames) {}
  // After frame `frame` (counted from 1) has run; `downloading` while boot downloads are in
  // flight, `adRequests` while the ad networks have requests in flight. A frame that began or
  // ended with either in flight is not a steady frame.
  void AfterFrame(int frame, bool downloading, bool adRequests = false);
  // Logs the figure (nothing when the run was shorter than two frames or stopped early).
  void Report() const;

 private:
  int frames_;
  int from_ = 0;  // last frame before the counted ones
  int counted_ = 0;
  bool wasDownloading_ = false, wasAdRequests_ = false;
  long long lastTotal_ = 0, lastBullet_ = 0;
  int steadyFrames_ = 0, downloadFrames_ = 0, adFrames_ = 0;
  long long total_ = 0, bullet_ = 0, downloadAllocations_ = 0, adAllocations_ = 0;
};

}  // namespace app
