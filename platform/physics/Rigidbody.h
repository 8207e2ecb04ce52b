#pragma once
// A body moved by the physics world. Its colliders are those on its object and below it (down
// to the next Rigidbody). Dynamic bodies integrate forces and gravity and write their pose back
// to the Transform after each step; kinematic bodies follow their Transform (or MovePosition)
// and push dynamic ones. Fields take effect at the next physics step.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsField.h"

namespace eng {

struct RigidbodyState;

enum class ForceMode {
  Force,           // mass-dependent, spread over the next step (N)
  Acceleration,    // mass-independent, spread over the next step (m/s^2)
  Impulse,         // mass-dependent, at once (N*s)
  VelocityChange,  // mass-independent, at once (m/s)
};

// Bits of Rigidbody::constraints.
namespace RigidbodyConstraints {
constexpr int None = 0;
constexpr int FreezePositionX = 2, FreezePositionY = 4, FreezePositionZ = 8;
constexpr int FreezeRotationX = 16, FreezeRotationY = 32, FreezeRotationZ = 64;
constexpr int FreezePosition = 14, FreezeRotation = 112, FreezeAll = 126;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
  VOSTREL_COMPONENT(Rigidbody)
  Rigidbody();
  ~Rigidbody() override;

  PhysicsField<float> mass = 1.0f;
  PhysicsField<float> drag = 0.0f;  // linear damping per second
  PhysicsField<float> angularDrag = 0.05f;
  PhysicsField<bool> useGravity = true;
  PhysicsField<bool> isKinematic = false;
  PhysicsField<int> constraints = RigidbodyConstraints::None;
  float maxAngularVelocity = 7;  // radians per second

  // Linear velocity (m/s) and angular velocity (radians/s) in world space.
  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 w);

  // Adds a force at the centre of mass; ignored by kinematic bodies.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  // Same, in the body's local axes.
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
  // Adds a force at a world point (also turning the body).
  void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
  // Adds a torque in world axes.
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

  // The body's pose (its object's origin), as the physics world has it.
  Vector3 position() const;
  Quaternion rotation() const;
  // Teleports the body and its Transform.
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion q);
  // Kinematic bodies: move there during the next step, pushing what is in the way; dynamic
  // bodies: teleport at the next step.
  void MovePosition(Vector3 p);
  void MoveRotation(Quaternion q);

  // Centre of mass in the object's local space, and in world space.
  Vector3 centerOfMass() const;
  Vector3 worldCenterOfMass() const;

  // Puts the body to sleep until something touches it or WakeUp; IsSleeping tells.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend class Collider;
  std::unique_ptr<RigidbodyState> phys_;
};

}  // namespace eng
