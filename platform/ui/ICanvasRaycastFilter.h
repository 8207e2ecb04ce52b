#pragma once
#include <cstdint>

#include "platform/core/Math.h"

namespace eng {

class Camera;

// A component that can veto a UI hit test on itself and on everything below it
// (canvas groups that do not block, masks, alpha-tested images).
class ICanvasRaycastFilter {
 public:
  // Every filter made or destroyed moves the epoch, so hit tests may keep the filters they found
  // above a graphic until it moves.
  ICanvasRaycastFilter() { ++epoch_; }
  ICanvasRaycastFilter(const ICanvasRaycastFilter&) { ++epoch_; }
  ICanvasRaycastFilter& operator=(const ICanvasRaycastFilter&) = default;
  virtual ~ICanvasRaycastFilter() { ++epoch_; }
  static uint64_t epoch() { return epoch_; }
  // False when a pointer at `screen` must not hit this element (or its children).
  virtual bool IsRaycastLocationValid(Vector2 screen, const Camera* eventCamera) const = 0;

 private:
  static inline uint64_t epoch_ = 1;
};

}  // namespace eng
