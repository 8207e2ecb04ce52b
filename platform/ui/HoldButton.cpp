#include "platform/ui/HoldButton.h"

namespace eng {

REGISTER_COMPONENT(HoldButton).base<Selectable>();

}  // namespace eng
