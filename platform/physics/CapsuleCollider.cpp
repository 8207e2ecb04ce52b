/*
 * Builds a Bullet capsule from the radius, height and direction fields, replacing unusable values
 * for the built shape only and leaving the fields as they are.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/data/Registry.h"
#include "platform/physics/PhysicsFieldData.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace eng {

REGISTER_COMPONENT(CapsuleCollider)
    .base<Collider>()
    .field("center", &CapsuleCollider::center)
    .field("radius", &CapsuleCollider::radius)
    .field("height", &CapsuleCollider::height)
    .field("direction", &CapsuleCollider::direction);

btCollisionShape* CapsuleCollider::CreateShape(Vector3 scale, std::shared_ptr<void>& keep) {
  keep.reset();
  const int direction = this->direction;
  const float radius = this->radius, height = this->height;
  int axis = direction;
  if (axis < 0 || axis > 2) {
    Log::Error("CapsuleCollider on " + gameObject()->name + ": direction " + std::to_string(direction) +
               " is not 0, 1 or 2; using 1 (Y)");
    axis = 1;
  }
  float s[3] = {scale.x, scale.y, scale.z};
  // The radius takes the larger scale of the two axes across the capsule, since its section must
  // stay round. Radius 0.5 and height 2 along Y at scale (1, 3, 2) give r = 1, h = 6 and a
  // straight part of 4.
  float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  float r = (std::isfinite(radius) ? std::fabs(radius) : 0.0f) * across;
  float h = (std::isfinite(height) ? std::fabs(height) : 0.0f) * s[axis];
  r = std::max(r, 1e-4f);
  // Bullet wants the height without the caps; a height under two radii leaves a sphere.
  float body = std::max(h - 2 * r, 0.0f);  // the straight part between the caps
  switch (axis) {
    case 0: return new btCapsuleShapeX(r, body);
    case 2: return new btCapsuleShapeZ(r, body);
    default: return new btCapsuleShape(r, body);
  }
}

}  // namespace eng
