#pragma once
// Lays its children out in a column, top to bottom.
#include "platform/ui/LayoutGroup.h"

namespace eng {

class VerticalLayoutGroup : public LayoutGroup {
  VOSTREL_COMPONENT(VerticalLayoutGroup)

 protected:
  int axis() const override { return 1; }
};

}  // namespace eng
