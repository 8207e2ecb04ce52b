#include "platform/timeline/VirtualCamera.h"

namespace eng {

REGISTER_COMPONENT(VirtualCamera).field("fieldOfView", &VirtualCamera::fieldOfView);

}  // namespace eng
