/*
 * Registers the body's fields and splits each call between work done on the Bullet body at once
 * and requests left in the RigidbodyState. Velocity setters write straight through while the body
 * is dynamic in the world; forces, moves and other velocity changes are stored and announced with
 * NoteRequest. Pose getters ask the world while the body is in it and the Transform otherwise. The
 * teleporting setters write the Transform first and then hand the resulting pose to the world.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/data/Registry.h"
#include "platform/physics/PhysicsFieldData.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

namespace eng {
namespace {

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Names or numbers, alone or in a list: "FreezeRotation", ["FreezePositionY", 16], 126.
int ReadConstraints(const data::JsonView& j) {
  using namespace RigidbodyConstraints;
  static const std::pair<const char*, int> names[] = {
      {"None", None},
      {"FreezePositionX", FreezePositionX},
      {"FreezePositionY", FreezePositionY},
      {"FreezePositionZ", FreezePositionZ},
      {"FreezeRotationX", FreezeRotationX},
      {"FreezeRotationY", FreezeRotationY},
      {"FreezeRotationZ", FreezeRotationZ},
      {"FreezePosition", FreezePosition},
      {"FreezeRotation", FreezeRotation},
      {"FreezeAll", FreezeAll},
  };
  auto one = [&](const data::JsonView& e) -> int {
    if (e.is_number_integer()) {
      int64_t v = e.get<int64_t>();
      // The valid bits are 1 to 6, so 126 passes while 1 and 128 fail. Negative numbers are
      // refused before the cast to int.
      if (v < 0 || (v & ~static_cast<int64_t>(FreezeAll)))
        throw data::DataError("constraints: " + std::to_string(v) + " has bits outside FreezeAll (126)");
      return static_cast<int>(v);
    }
    // A string that matches no name falls through to the error below, which quotes it.
    if (e.is_string())
      for (auto& [n, v] : names)
        if (e.str() == n) return v;
    throw data::DataError("constraints: expected FreezePositionX..FreezeAll, a number or a list of them, got " +
                          data::JsonTypeName(e) + (e.is_string() ? " \"" + e.get<std::string>() + "\"" : ""));
  };
  if (!j.is_array()) return one(j);
  // Entries are or-ed together: ["FreezePositionY", 16] gives 4 | 16 = 20. An empty list gives 0,
  // the same as None, and a list inside a list is an error.
  int v = 0;
  for (auto& e : j) v |= one(e);
  return v;
}

}  // namespace

REGISTER_COMPONENT(Rigidbody)
    .field("mass", &Rigidbody::mass)
    .field("drag", &Rigidbody::drag)
    .field("angularDrag", &Rigidbody::angularDrag)
    .field("useGravity", &Rigidbody::useGravity)
    .field("isKinematic", &Rigidbody::isKinematic)
    .field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
    .field("constraints", [](Rigidbody& r, const data::JsonView& j) { r.constraints = ReadConstraints(j); });

// The state exists from construction on, which is why the methods use phys_ without a null check.
Rigidbody::Rigidbody() : phys_(std::make_unique<RigidbodyState>()) {}

// Covers a body that is still registered when destroyed; the flag is true here and false for a
// mere disable.
Rigidbody::~Rigidbody() {
  if (phys_->registered) PhysicsWorld::Get().Remove(this, true);
}

void Rigidbody::OnEnable() {
  Physics::Install();
  PhysicsWorld::Get().Add(this);
}

void Rigidbody::OnDisable() { PhysicsWorld::Get().Remove(this, false); }

// [SECTION] velocity and forces

Vector3 Rigidbody::velocity() const {
  const auto& s = *phys_;
  // A pending value wins over the body's own, so a read straight after SetVelocity returns what
  // was set even before a step has run.
  if (s.hasSetVelocity || !s.body || !s.inWorld) return FromBt(s.setVelocity);
  return FromBt(s.body->getLinearVelocity());
}

void Rigidbody::SetVelocity(Vector3 v) {
  auto& s = *phys_;
  // Tests both the world's state and the field, since a change to isKinematic may not have reached
  // the world yet.
  if (s.body && s.inWorld && s.dynamicInWorld && !isKinematic) {
    // Bullet's linear factor scales each axis, so with a factor of (1, 0, 1) a velocity of (3, 5,
    // 0) becomes (3, 0, 0).
    s.body->setLinearVelocity(ToBt(v) * s.body->getLinearFactor());
    // Setting a velocity does not wake a sleeping Bullet body, so it is activated explicitly.
    s.body->activate(true);
    s.hasSetVelocity = false;
    s.setVelocity = ToBt(v);
    return;
  }
  // No dynamic body can take the value now; it is kept for the world, and a later call replaces
  // it.
  s.hasSetVelocity = true;
  s.setVelocity = ToBt(v);
  PhysicsWorld::Get().NoteRequest(this);
}

Vector3 Rigidbody::angularVelocity() const {
  const auto& s = *phys_;
  if (s.hasSetAngular || !s.body || !s.inWorld) return FromBt(s.setAngular);
  return FromBt(s.body->getAngularVelocity());
}

// Follows the same direct or deferred paths as SetVelocity, with its own pending flag so that
// setting one velocity leaves the other alone.
void Rigidbody::SetAngularVelocity(Vector3 w) {
  auto& s = *phys_;
  if (s.body && s.inWorld && s.dynamicInWorld && !isKinematic) {
    s.body->setAngularVelocity(ToBt(w) * s.body->getAngularFactor());
    s.body->activate(true);
    s.hasSetAngular = false;
    s.setAngular = ToBt(w);
    return;
  }
  s.hasSetAngular = true;
  s.setAngular = ToBt(w);
  PhysicsWorld::Get().NoteRequest(this);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (isKinematic) return;
  auto& s = *phys_;
  btVector3 f = ToBt(force);
  // The floor keeps the division for Impulse finite at zero or negative mass; an infinite or NaN
  // mass counts as 1.
  float m = std::isfinite(mass.get()) ? std::max(mass.get(), 1e-7f) : 1.0f;
  // Each mode ends up as a force or a velocity change. With mass 2, an Acceleration of 10 adds 20
  // to the force and an Impulse of 10 adds 5 to deltaV. Calls add up.
  switch (mode) {
    case ForceMode::Force: s.force += f; break;
    case ForceMode::Acceleration: s.force += f * m; break;
    case ForceMode::Impulse: s.deltaV += f / m; break;
    case ForceMode::VelocityChange: s.deltaV += f; break;
  }
  PhysicsWorld::Get().NoteRequest(this);
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (isKinematic) return;
  auto& s = *phys_;
  btVector3 t = ToBt(torque);
  // Mass is not used here, because turning depends on inertia. Acceleration becomes a change of
  // angular velocity at once: 10 rad/s^2 with a step of 0.02 s adds 0.2 rad/s.
  switch (mode) {
    case ForceMode::Force: s.torque += t; break;
    case ForceMode::Acceleration: s.deltaW += t * Time::fixedDeltaTime; break;
    case ForceMode::Impulse: s.angularImpulse += t; break;
    case ForceMode::VelocityChange: s.deltaW += t; break;
  }
  PhysicsWorld::Get().NoteRequest(this);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
  // AddForce makes the same test, but the turning part below must be skipped too.
  if (isKinematic) return;
  AddForce(force, mode);
  Vector3 arm = worldPoint - worldCenterOfMass();
  // Only the part of the force across the arm turns the body; a force aimed through the centre of
  // mass gives zero torque.
  Vector3 torque = Vector3::Cross(arm, force);
  auto& s = *phys_;
  float m = std::isfinite(mass.get()) ? std::max(mass.get(), 1e-7f) : 1.0f;
  // The mass-independent modes are scaled by mass to get a real torque: a VelocityChange of 3 at
  // right angles to an arm of 1 on mass 2 gives an angular impulse of 6.
  switch (mode) {
    case ForceMode::Force: s.torque += ToBt(torque); break;
    case ForceMode::Acceleration: s.torque += ToBt(torque) * m; break;
    case ForceMode::Impulse: s.angularImpulse += ToBt(torque); break;
    case ForceMode::VelocityChange: s.angularImpulse += ToBt(torque) * m; break;
  }
}

// [SECTION] pose

Vector3 Rigidbody::position() const {
  if (!phys_->inWorld) return transform()->position();
  return FromBt(PhysicsWorld::Get().ObjectPose(this).getOrigin());
}

Quaternion Rigidbody::rotation() const {
  if (!phys_->inWorld) return transform()->rotation();
  btQuaternion q = PhysicsWorld::Get().ObjectPose(this).getRotation();
  return {q.x(), q.y(), q.z(), q.w()};
}

void Rigidbody::SetPosition(Vector3 p) {
  Transform* t = transform();
  t->SetPosition(p);
  auto& s = *phys_;
  if (!s.inWorld) return;
  // The pose is read back from the Transform, so the teleport carries its current rotation along
  // with the new position.
  Quaternion r = t->rotation();
  PhysicsWorld::Get().Teleport(this, btTransform(btQuaternion(r.x, r.y, r.z, r.w), ToBt(t->position())));
  // Taken after the write, so it names the Transform version that the world's pose now matches.
  s.version = t->version();
}

void Rigidbody::SetRotation(Quaternion q) {
  Transform* t = transform();
  t->SetRotation(q);
  auto& s = *phys_;
  if (!s.inWorld) return;
  btQuaternion r(t->rotation().x, t->rotation().y, t->rotation().z, t->rotation().w);
  PhysicsWorld::Get().Teleport(this, btTransform(r, ToBt(t->position())));
  s.version = t->version();
}

// Stores a target rather than an offset, so of several calls before the world takes the request,
// the last one counts.
void Rigidbody::MovePosition(Vector3 p) {
  phys_->hasMovePosition = true;
  phys_->movePosition = ToBt(p);
  PhysicsWorld::Get().NoteRequest(this);
}

void Rigidbody::MoveRotation(Quaternion q) {
  // Normalized first because a Bullet rotation is expected to have unit length.
  Quaternion n = q.Normalized();
  phys_->hasMoveRotation = true;
  phys_->moveRotation = btQuaternion(n.x, n.y, n.z, n.w);
  PhysicsWorld::Get().NoteRequest(this);
}

Vector3 Rigidbody::centerOfMass() const {
  PhysicsWorld::Get().Prepare();
  return FromBt(phys_->com);
}

Vector3 Rigidbody::worldCenterOfMass() const {
  PhysicsWorld::Get().Prepare();
  if (phys_->body && phys_->inWorld) return FromBt(phys_->body->getCenterOfMassPosition());
  // Outside the world there is no body to ask, so the local centre is mapped through the
  // Transform.
  return transform()->TransformPoint(FromBt(phys_->com));
}

// [SECTION] sleep

void Rigidbody::Sleep() {
  auto& s = *phys_;
  if (!s.body || !s.inWorld || s.kinematic) return;
  // Velocities are cleared first, so the body does not resume its old motion when it wakes.
  s.body->setLinearVelocity(btVector3(0, 0, 0));
  s.body->setAngularVelocity(btVector3(0, 0, 0));
  s.body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  // Passing true forces activation; without it Bullet ignores the call for static and kinematic
  // objects.
  if (phys_->body && phys_->inWorld) phys_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  return phys_->body && phys_->inWorld && !phys_->kinematic && phys_->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace eng
