#pragma once
// Rewires the first context button to the addressed object's own wiring; bound from scene data.
#include "platform/core/Component.h"

class Enum_Main : public eng::Component {
  VOSTREL_COMPONENT(Enum_Main)

  // Both wire the first button with "PICK" to AssignListener of the pickup's current body.
  void AssignTrashBinListeners();
  void AssignOtherListeners();
};
