/*
 * Registers the sphere's fields and turns radius and scale into a Bullet sphere shape.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/data/Registry.h"
#include "platform/physics/PhysicsFieldData.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace eng {

REGISTER_COMPONENT(SphereCollider)
    .base<Collider>()
    .field("center", &SphereCollider::center)
    .field("radius", &SphereCollider::radius);

btCollisionShape* SphereCollider::CreateShape(Vector3 scale, std::shared_ptr<void>& keep) {
  keep.reset();
  const float radius = this->radius;
  // The sign is dropped and non-finite values become 0: radius -0.5 at scale (1, 2, 3) gives 1.5,
  // and radius 0 ends at the 0.0001 floor.
  float r = std::isfinite(radius) ? std::fabs(radius) : 0.0f;
  r *= std::max({scale.x, scale.y, scale.z});
  return new btSphereShape(std::max(r, 1e-4f));
}

}  // namespace eng
