/*
 * Registers the raycaster and its one field for scene data.
 */
#include "platform/ui/GraphicRaycaster.h"

#include "platform/data/Registry.h"

namespace eng {

REGISTER_COMPONENT(GraphicRaycaster).field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);

}  // namespace eng
