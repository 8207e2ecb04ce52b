/*
 * Registers the column layout with its LayoutGroup base for scene data.
 */
#include "platform/ui/VerticalLayoutGroup.h"

#include "platform/data/Registry.h"

namespace eng {

REGISTER_COMPONENT(VerticalLayoutGroup).base<LayoutGroup>();

}  // namespace eng
