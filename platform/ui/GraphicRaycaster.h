#pragma once
// Optional on a canvas: present and disabled, the canvas takes no pointers. A canvas without
// one is hit-tested all the same, so hand-written scene data need not add it.
#include "platform/core/Component.h"

namespace eng {

class GraphicRaycaster : public Component {
  VOSTREL_COMPONENT(GraphicRaycaster)

  bool ignoreReversedGraphics = true;  // world space: skip graphics seen from behind
};

}  // namespace eng
