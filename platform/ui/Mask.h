#pragma once
// Clips the drawing of its children to its rectangle, and pointers outside it miss them.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/ICanvasRaycastFilter.h"

namespace eng {

class RectTransform;

class Mask : public Component, public ICanvasRaycastFilter {
  VOSTREL_COMPONENT(Mask)

  bool showMaskGraphic = true;  // draw the mask's own graphic

  RectTransform* rectTransform() const;
  bool IsRaycastLocationValid(Vector2 screen, const Camera* cam) const override;
};

}  // namespace eng
