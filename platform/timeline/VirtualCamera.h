#pragma once
// A viewpoint a camera track can cut to. It does not render: the brain on the main camera copies
// its pose and field of view while a shot of it is live.
#include "platform/core/Component.h"

namespace eng {

class VirtualCamera : public Component {
  VOSTREL_COMPONENT(VirtualCamera)
  float fieldOfView = 60;  // vertical, degrees
};

}  // namespace eng
