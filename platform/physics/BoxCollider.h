#pragma once
// A box collider: `size` along the object's local axes, centred at `center`.
#include "platform/physics/Collider.h"

namespace eng {

class BoxCollider : public Collider {
  VOSTREL_COMPONENT(BoxCollider)
  PhysicsField<Vector3> center;
  PhysicsField<Vector3> size = Vector3{1, 1, 1};

 protected:
  btCollisionShape* CreateShape(Vector3 scale, std::shared_ptr<void>& keep) override;
  Vector3 ShapeCenter() const override { return center; }
  bool ShapeParamsChanged() const override { return !(builtSize_ == size) || !(builtCenter_ == center); }
  void SaveShapeParams() override { builtSize_ = size; builtCenter_ = center; }
  void FillSurfaceInfo(Vector3 localPoint, int part, int triangle, RaycastHit& hit) const override;

 private:
  Vector3 builtSize_, builtCenter_;
  Vector3 builtHalf_;  // scaled half extents of the built shape
};

}  // namespace eng
