#include "platform/ui/VerticalLayoutGroup.h"

namespace eng {

REGISTER_COMPONENT(VerticalLayoutGroup).base<LayoutGroup>();

}  // namespace eng
