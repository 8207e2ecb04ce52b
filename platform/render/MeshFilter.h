#pragma once
// Holds the mesh of an object; the renderer draws it and mesh colliders are built from it.
#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace eng {

class MeshFilter : public Component {
 public:
  const char* TypeName() const override { return "MeshFilter"; }
  std::shared_ptr<Mesh> mesh;
};

}  // namespace eng
