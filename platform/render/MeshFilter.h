#pragma once
// Holds the mesh of an object; the renderer draws it and mesh colliders are built from it.
#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace eng {

class MeshFilter : public Component {
  VOSTREL_COMPONENT(MeshFilter)
  std::shared_ptr<Mesh> mesh;
  // The mesh as shared (the same object; kept for callers that spell it this way).
  std::shared_ptr<Mesh> sharedMesh() const { return mesh; }
};

}  // namespace eng
