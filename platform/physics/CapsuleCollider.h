#pragma once
// A capsule collider: `height` end to end (caps included) along local axis `direction`
// (0 = X, 1 = Y, 2 = Z), `radius` around it, centred at `center`.
#include "platform/physics/Collider.h"

namespace eng {

class CapsuleCollider : public Collider {
  VOSTREL_COMPONENT(CapsuleCollider)
  PhysicsField<Vector3> center;
  PhysicsField<float> radius = 0.5f;
  PhysicsField<float> height = 2.0f;
  PhysicsField<int> direction = 1;

 protected:
  btCollisionShape* CreateShape(Vector3 scale, std::shared_ptr<void>& keep) override;
  Vector3 ShapeCenter() const override { return center; }
  bool ShapeParamsChanged() const override {
    return builtRadius_ != radius || builtHeight_ != height || builtDirection_ != direction ||
           !(builtCenter_ == center);
  }
  void SaveShapeParams() override {
    builtRadius_ = radius;
    builtHeight_ = height;
    builtDirection_ = direction;
    builtCenter_ = center;
  }

 private:
  float builtRadius_ = 0, builtHeight_ = 0;
  int builtDirection_ = 1;
  Vector3 builtCenter_;
};

}  // namespace eng
