#include "platform/render/Volume.h"
#include "platform/data/Registry.h"

namespace eng {

REGISTER_COMPONENT(Volume)
    .field("weight", &Volume::weight)
    .field("priority", &Volume::priority)
    .field("isGlobal", &Volume::isGlobal);

}  // namespace eng
