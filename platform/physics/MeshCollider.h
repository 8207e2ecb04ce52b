#pragma once
// A collider from a mesh: `sharedMesh`, or the object's MeshFilter mesh when that is empty.
// Non-convex meshes collide as triangle meshes and are for static and kinematic objects; on a
// moving body, and as a trigger, the mesh's convex hull is used (`convex` forced). A triangle mesh
// collides with its flat faces merged (FlatFaces.h); ray hits still name the mesh's own triangles.
#include <memory>

#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"

namespace eng {

struct MeshShapeData;

class MeshCollider : public Collider {
  VOSTREL_COMPONENT(MeshCollider)
  std::shared_ptr<Mesh> sharedMesh;
  bool convex = false;

  // The mesh the collider is built from (sharedMesh or the MeshFilter's).
  std::shared_ptr<Mesh> mesh() const;

 protected:
  btCollisionShape* CreateShape(Vector3 scale, std::shared_ptr<void>& keep) override;
  bool ShapeParamsChanged() const override;
  void SaveShapeParams() override;
  bool IsConcave() const override { return builtConcave_; }
  void FillSurfaceInfo(Vector3 localPoint, int part, int triangle, RaycastHit& hit) const override;

 private:
  friend class PhysicsWorld;
  const Mesh* CurrentMesh() const;  // what mesh() names, without taking a reference
  const Mesh* builtMesh_ = nullptr;
  uint32_t builtVersion_ = 0;
  bool builtConvex_ = false;
  bool builtConcave_ = false;
  bool wantConcave_ = true;  // the world clears it where a triangle mesh cannot be used
  Vector3 builtScale_{1, 1, 1};
  std::shared_ptr<MeshShapeData> data_;
};

}  // namespace eng
