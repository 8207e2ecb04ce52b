// Registrations of core and render types that scene data names directly.
#include "platform/core/Transform.h"
#include "platform/data/Registry.h"
#include "platform/render/MeshFilter.h"

namespace eng {

// No fields: position, rotation and scale are object keys. Registered so that references
// ("Path:Transform") and Transform pointers resolve.
REGISTER_TRANSFORM(Transform);

REGISTER_COMPONENT(MeshFilter).field("mesh", &MeshFilter::mesh);

}  // namespace eng
