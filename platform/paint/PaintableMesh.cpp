#include "platform/paint/PaintableMesh.h"

namespace eng {

REGISTER_COMPONENT(PaintableMesh);

}  // namespace eng
