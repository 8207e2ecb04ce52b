#include "app/FrameAllocations.h"

#include <cstdio>

#include "platform/core/AllocationCount.h"
#include "platform/core/Log.h"

namespace app {

void FrameAllocations::AfterFrame(int frame) {
  if (frames_ < 2) return;
  if (frame == frames_ / 2) {
    from_ = frame;
    startTotal_ = eng::AllocationCount::Total();
    startBullet_ = eng::AllocationCount::Bullet();
  } else if (frame > frames_ / 2 && frame <= frames_) {
    counted_ = frame - from_;
    total_ = eng::AllocationCount::Total() - startTotal_;
    bullet_ = eng::AllocationCount::Bullet() - startBullet_;
  }
}

void FrameAllocations::Report() const {
  if (counted_ <= 0) return;
  char line[200];
  std::snprintf(line, sizeof line,
                "allocations per steady frame: %.3f (frames %d-%d: %lld heap allocations, %lld of them Bullet's)",
                static_cast<double>(total_) / counted_, from_ + 1, from_ + counted_, total_, bullet_);
  eng::Log::Info(line);
}

}  // namespace app
