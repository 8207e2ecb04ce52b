#pragma once
// Keeps its rectangle at a width-over-height ratio: one side follows the other, or the
// rectangle fits inside (or covers) the parent.
#include "platform/core/Component.h"
#include "platform/ui/CanvasUpdate.h"

namespace eng {

enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

class AspectRatioFitter : public Component, public ILayoutSelfController {
  VOSTREL_COMPONENT(AspectRatioFitter)

  AspectMode aspectMode = AspectMode::None;
  float aspectRatio = 1;

  void SetAspectRatio(float r) { aspectRatio = r; SetLayoutSelf(); }
  void SetAspectMode(AspectMode m) { aspectMode = m; SetLayoutSelf(); }
  void SetLayoutSelf() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace eng
