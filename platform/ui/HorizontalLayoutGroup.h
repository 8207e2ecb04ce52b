#pragma once
// Lays its children out in a row, left to right.
#include "platform/ui/LayoutGroup.h"

namespace eng {

class HorizontalLayoutGroup : public LayoutGroup {
  VOSTREL_COMPONENT(HorizontalLayoutGroup)

 protected:
  int axis() const override { return 0; }
};

}  // namespace eng
