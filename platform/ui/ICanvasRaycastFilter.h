#pragma once
#include "platform/core/Math.h"

namespace eng {

class Camera;

// A component that can veto a UI hit test on itself and on everything below it
// (canvas groups that do not block, masks, alpha-tested images).
class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  // False when a pointer at `screen` must not hit this element (or its children).
  virtual bool IsRaycastLocationValid(Vector2 screen, const Camera* eventCamera) const = 0;
};

}  // namespace eng
