#pragma once
// A control that is held rather than clicked: `isHeld` is true from the press on it until the
// finger or button is released (spraying, painting, anything done while pressed).
#include "platform/ui/Selectable.h"

namespace eng {

class HoldButton : public Selectable {
  VOSTREL_COMPONENT(HoldButton)

  // Pressed now, shown and interactable.
  bool isHeld() const { return isPointerDown_ && isActiveAndEnabled() && IsInteractable(); }
};

}  // namespace eng
