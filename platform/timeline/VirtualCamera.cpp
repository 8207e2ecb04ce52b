/*
 * Registers the virtual camera component and its field of view.
 */
#include "platform/timeline/VirtualCamera.h"
#include "platform/data/Registry.h"

namespace eng {

REGISTER_COMPONENT(VirtualCamera).field("fieldOfView", &VirtualCamera::fieldOfView);

}  // namespace eng
