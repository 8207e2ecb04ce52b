#pragma once
// Size wishes of one child of a layout group (-1: not set, the child's own size is used).
#include "platform/core/Component.h"

namespace eng {

class LayoutElement : public Component {
  VOSTREL_COMPONENT(LayoutElement)

  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;

  LayoutElement() { ++count_; }
  ~LayoutElement() override { --count_; }
  // How many exist: layout groups skip looking for them when there are none.
  static int count() { return count_; }

 private:
  static inline int count_ = 0;
};

}  // namespace eng
