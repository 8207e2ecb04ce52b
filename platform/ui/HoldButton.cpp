/*
 * Registers the hold button over Selectable, adding no fields itself.
 */
#include "platform/ui/HoldButton.h"
#include "platform/data/Registry.h"

namespace eng {

REGISTER_COMPONENT(HoldButton).base<Selectable>();

}  // namespace eng
