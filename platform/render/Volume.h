#pragma once
// A post-processing volume: the look it stands for is blended in by `weight` (0 none, 1 full).
// Cut-scenes fade the gameplay volume out and back in.
#include "platform/core/Component.h"

namespace eng {

class Volume : public Component {
  VOSTREL_COMPONENT(Volume)
  float weight = 1;   // 0..1
  float priority = 0;
  bool isGlobal = true;
};

}  // namespace eng
