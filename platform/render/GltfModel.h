#pragma once
// glTF 2.0 models (.gltf with its .bin and images, or one .glb) as meshes. The asset database
// loads "*.gltf" / "*.glb" through this, so scene data names a model like any mesh:
// "mesh": "sofa" (the MeshFilter's mesh; a MeshRenderer without materials draws the model's own,
// and a MeshCollider without a mesh collides with the same triangles).
//
// What is read: the default scene's node tree (transforms baked into one mesh), every triangle
// primitive as one sub-mesh with its material as that slot, positions, normals (made when
// missing), TEXCOORD_0, tangents (made when missing and a normal map is used), COLOR_0; materials:
// base colour factor and texture, normal texture and scale, roughness (as smoothness), emissive
// factor, alpha mode and cut-off, double-sided, and the sampler's wrap and filter.
//
// glTF is right-handed, our world left-handed: x is mirrored (and the winding turned round to
// match), and texture rows start at the bottom here, so v becomes 1 - v. Colour factors are
// linear in the file and display values here.
#include <memory>
#include <string>

#include "platform/render/Mesh.h"

namespace eng {

class GltfModel {
 public:
  // The model at `filePath` (a .gltf or .glb). nullptr with `error` set when it cannot be read,
  // has no triangles, or a referenced file (buffer, image) is missing or leaves `rootDir`.
  static std::shared_ptr<Mesh> Load(const std::string& filePath, const std::string& rootDir, std::string& error);
};

}  // namespace eng
