#include "platform/ui/HorizontalLayoutGroup.h"

namespace eng {

REGISTER_COMPONENT(HorizontalLayoutGroup).base<LayoutGroup>();

}  // namespace eng
