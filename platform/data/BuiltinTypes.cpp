// Registrations of core types that scene data names directly (each module registers its own).
#include "platform/core/Transform.h"
#include "platform/data/Registry.h"

namespace eng {

// No fields: position, rotation and scale are object keys. Registered so that references
// ("Path:Transform") and Transform pointers resolve.
REGISTER_TRANSFORM(Transform);

}  // namespace eng
