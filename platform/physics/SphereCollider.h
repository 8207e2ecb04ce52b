#pragma once
// A sphere collider of `radius` around `center`; the largest axis of the object's scale applies.
#include "platform/physics/Collider.h"

namespace eng {

class SphereCollider : public Collider {
  VOSTREL_COMPONENT(SphereCollider)
  PhysicsField<Vector3> center;
  PhysicsField<float> radius = 0.5f;

 protected:
  btCollisionShape* CreateShape(Vector3 scale, std::shared_ptr<void>& keep) override;
  Vector3 ShapeCenter() const override { return center; }
  bool ShapeParamsChanged() const override { return builtRadius_ != radius || !(builtCenter_ == center); }
  void SaveShapeParams() override { builtRadius_ = radius; builtCenter_ = center; }

 private:
  float builtRadius_ = 0;
  Vector3 builtCenter_;
};

}  // namespace eng
