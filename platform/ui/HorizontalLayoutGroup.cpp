/*
 * Registers the row layout over LayoutGroup, adding no fields itself.
 */
#include "platform/ui/HorizontalLayoutGroup.h"

#include "platform/data/Registry.h"

namespace eng {

REGISTER_COMPONENT(HorizontalLayoutGroup).base<LayoutGroup>();

}  // namespace eng
