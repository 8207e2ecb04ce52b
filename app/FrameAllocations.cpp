/*
 * Takes the difference of the running allocation totals after each frame and books it as download,
 * ad request or steady. AfterFrame must be called for every frame in order, since each difference
 * covers everything since the previous call.
 */
#include "app/FrameAllocations.h"

#include <cstdio>

#include "platform/core/AllocationCount.h"
#include "platform/core/Log.h"

namespace app {

void FrameAllocations::AfterFrame(int frame, bool downloading, bool adRequests) {
  // With one frame the half would be 0, and frame 1 would be charged with every allocation since
  // the program began.
  if (frames_ < 2 || frame > frames_) return;
  const long long total = eng::AllocationCount::Total(), bullet = eng::AllocationCount::Bullet();
  // For 600 frames, frames 1 to 300 only move from_, which ends at 300; frames 301 to 600 are
  // counted and counted_ ends at 300.
  if (frame > frames_ / 2) {
    // Downloads are tested first, so a frame with both kinds in flight is booked once, as a
    // download frame.
    if (downloading || wasDownloading_) {
      ++downloadFrames_;
      downloadAllocations_ += total - lastTotal_;
    } else if (adRequests || wasAdRequests_) {
      ++adFrames_;
      adAllocations_ += total - lastTotal_;
    } else {
      ++steadyFrames_;
      total_ += total - lastTotal_;
      bullet_ += bullet - lastBullet_;
    }
    counted_ = frame - from_;
  } else {
    from_ = frame;
  }
  lastTotal_ = total;
  lastBullet_ = bullet;
  wasDownloading_ = downloading;
  wasAdRequests_ = adRequests;
}

void FrameAllocations::Report() const {
  if (counted_ <= 0) return;
  char line[400];
  if (steadyFrames_ == 0) {
    std::snprintf(line, sizeof line,
                  "allocations per steady frame: none counted (frames %d-%d all had downloads or ad requests in "
                  "flight: %lld heap allocations)",
                  from_ + 1, from_ + counted_, downloadAllocations_ + adAllocations_);
  } else {
    std::snprintf(line, sizeof line,
                  "allocations per steady frame: %.3f (frames %d-%d: %lld heap allocations, %lld of them Bullet's, in "
                  "%d steady frames; %lld more in %d frames with downloads in flight; %lld more in %d frames with ad "
                  "requests in flight)",
                  static_cast<double>(total_) / steadyFrames_, from_ + 1, from_ + counted_, total_, bullet_,
                  steadyFrames_, downloadAllocations_, downloadFrames_, adAllocations_, adFrames_);
  }
  eng::Log::Info(line);
}

}  // namespace app
