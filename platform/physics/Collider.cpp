/*
 * Ties a collider's life to the physics world: enabling adds it, disabling or destroying removes
 * it, and the queries are passed on to the world. The state they share is phys_, whose registered
 * flag tells whether the collider is in the world.
 */
#include "platform/physics/Collider.h"

#include "platform/data/Registry.h"
#include "platform/physics/PhysicsFieldData.h"

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

namespace eng {

REGISTER_COMPONENT(Collider).field("isTrigger", &Collider::isTrigger);

Collider::Collider() : phys_(std::make_unique<ColliderState>()) {}

Collider::~Collider() {
  // Freed without OnDisable (a tree torn down without its hooks): leave quietly.
  if (phys_->registered) PhysicsWorld::Get().Remove(this, true);
}

void Collider::OnEnable() {
  Physics::Install();
  PhysicsWorld::Get().Add(this);
}

void Collider::OnDisable() { PhysicsWorld::Get().Remove(this, false); }

void Collider::ShapeChanged() { PhysicsWorld::Get().ShapeChanged(this); }

Rigidbody* Collider::attachedRigidbody() const {
  if (!phys_->registered) return nullptr;
  // Must run before body is read, so that pending changes in the world are settled first.
  PhysicsWorld::Get().Prepare();
  return phys_->body;
}

Bounds Collider::bounds() const {
  PhysicsWorld::Get().Prepare();
  return PhysicsWorld::Get().BoundsOf(this);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  if (!phys_->registered) return false;
  btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
  btVector3 dir(ray.direction.x, ray.direction.y, ray.direction.z);
  // Room for one hit and this collider as the filter, so any count above zero means it was struck.
  return PhysicsWorld::Get().Raycast(from, dir, maxDistance, Physics::kAllLayers, true, &hit, 1, this) > 0;
}

}  // namespace eng
