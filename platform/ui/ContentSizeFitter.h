#pragma once
// Sizes its rectangle to its content: the preferred size of a layout group on the same object
// (a list that grows with its rows), else of its LayoutElement.
#include "platform/core/Component.h"
#include "platform/ui/CanvasUpdate.h"

namespace eng {

enum class FitMode { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public Component, public ILayoutSelfController {
  VOSTREL_COMPONENT(ContentSizeFitter)

  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayoutSelf() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace eng
