#include "platform/ui/GraphicRaycaster.h"

namespace eng {

REGISTER_COMPONENT(GraphicRaycaster).field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);

}  // namespace eng
