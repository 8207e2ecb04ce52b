/*
 * Registers the marker component that brushes look for on the object hit.
 */
#include "platform/paint/PaintableMesh.h"
#include "platform/data/Registry.h"

namespace eng {

REGISTER_COMPONENT(PaintableMesh);

}  // namespace eng
