#include "platform/render/MeshFilter.h"

namespace eng {

// "mesh": "Cube" (a built-in primitive) or the name of a mesh asset.
REGISTER_COMPONENT(MeshFilter).field("mesh", &MeshFilter::mesh);

}  // namespace eng
