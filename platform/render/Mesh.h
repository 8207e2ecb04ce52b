#pragma once
// CPU mesh data: positions, normals, texture coordinates, optional tangents and vertex colours,
// and one index list per sub-mesh (one sub-mesh per material slot). A mesh loaded from a model
// file also carries the file's materials, one per sub-mesh, which a renderer without materials of
// its own draws with. The renderer uploads it; mesh colliders and texture-coordinate ray hits
// read it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/data/Asset.h"

namespace eng {

class Material;

class Mesh : public Asset {
 public:
  const char* AssetKind() const override { return "Mesh"; }
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  // Per vertex, or empty: xyz along +u, w = +1/-1 so that cross(normal, xyz) * w runs along +v.
  std::vector<Vector4> tangents;
  // Per vertex, or empty (white). Our models keep baked ambient occlusion in it.
  std::vector<Color> colors;
  std::vector<std::vector<uint32_t>> submeshes;  // triangles, three indices each
  // The model file's material of each sub-mesh (empty for built-in and code-made meshes).
  std::vector<std::shared_ptr<Material>> materials;
  uint32_t version = 1;                          // bumped when changed
  // This mesh and no other, ever: a mesh made later at the same address, a copy or an
  // assigned-to mesh gets a new one (a cache keyed on it cannot mistake one mesh for another).
  uint64_t serial() const { return serial_.value; }
  uint32_t gpuHandle = 0;   // renderer-side handle (told apart by owner, like Texture's)
  uint32_t gpuVersion = 0;
  // Set by the GPU back-end: called when a mesh with a handle is destroyed.
  static void (*onGpuRelease)(Mesh* m);
  Mesh() = default;
  Mesh(const Mesh&) = default;
  Mesh& operator=(const Mesh&) = default;
  ~Mesh() override;

  int subMeshCount() const { return static_cast<int>(submeshes.size()); }
  // Axis-aligned bounds in mesh space.
  void Bounds(Vector3& min, Vector3& max) const;
  // The same, worked out again only when `version` changed (the frame builder, every frame).
  void CachedBounds(Vector3& min, Vector3& max) const;
  void RecalculateNormals();
  // Tangents from positions, normals and texture coordinates (per-triangle, averaged).
  void RecalculateTangents();
  // The same into `out`, leaving the mesh as it is (the renderer, for meshes without tangents).
  static void ComputeTangents(const Mesh& m, std::vector<Vector4>& out);

  // Built-in primitives, unit sized and centred like the editor's: cube (1x1x1), plane (10x10 in
  // XZ, facing up), quad (1x1 in XY, facing -Z... towards the viewer), cylinder (d 1, h 2),
  // sphere (d 1), capsule (d 1, h 2). Shared instances.
  static std::shared_ptr<Mesh> Primitive(const std::string& name);

 private:
  struct Serial {
    uint64_t value;
    Serial();
    Serial(const Serial&) : Serial() {}
    Serial& operator=(const Serial&);
  };
  Serial serial_;
  mutable uint32_t boundsVersion_ = 0;
  mutable Vector3 boundsMin_, boundsMax_;
};

}  // namespace eng
