#pragma once
// A walking capsule moved by code, not by forces: Move slides it along what it touches, climbs
// steps up to stepOffset and slopes up to slopeLimit, and reports where it touched. It collides
// with the layers its object's layer collides with, never with triggers or its own children
// (a carried tool), and shows in the world as a capsule collider (triggers see it).
#include "platform/physics/Collider.h"

namespace eng {

// Bits of CharacterController::Move's answer.
namespace CollisionFlags {
constexpr int None = 0;
constexpr int Sides = 1;
constexpr int Above = 2;
constexpr int Below = 4;
}  // namespace CollisionFlags

class CharacterController : public Collider {
  VOSTREL_COMPONENT(CharacterController)
  PhysicsField<Vector3> center;
  PhysicsField<float> radius = 0.5f;
  PhysicsField<float> height = 2.0f;
  float slopeLimit = 45;   // degrees: steeper is a wall
  float stepOffset = 0.3f;
  float skinWidth = 0.02f;  // kept between the capsule and what it touches

  // Moves by `motion` (world units), sliding along obstacles; CollisionFlags bits.
  int Move(Vector3 motion);
  // Moves at `speed` per second along the ground with gravity (y of speed is ignored), using
  // this frame's delta time; true when grounded afterwards.
  bool SimpleMove(Vector3 speed);
  bool isGrounded() const { return grounded_; }
  int collisionFlags() const { return flags_; }
  // Speed of the last move, per second.
  Vector3 velocity() const { return velocity_; }

 protected:
  btCollisionShape* CreateShape(Vector3 scale, std::shared_ptr<void>& keep) override;
  Vector3 ShapeCenter() const override { return center; }
  bool ShapeParamsChanged() const override {
    return builtRadius_ != radius || builtHeight_ != height || !(builtCenter_ == center);
  }
  void SaveShapeParams() override {
    builtRadius_ = radius;
    builtHeight_ = height;
    builtCenter_ = center;
  }

 private:
  bool grounded_ = false;
  int flags_ = CollisionFlags::None;
  Vector3 velocity_;
  float fallSpeed_ = 0;
  float builtRadius_ = 0, builtHeight_ = 0;
  Vector3 builtCenter_;
};

}  // namespace eng
