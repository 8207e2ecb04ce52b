/*
 * Builds a Bullet box from the size field and the object's scale, and turns a point on that box
 * into texture coordinates. CreateShape leaves the scaled half extents in builtHalf_ and
 * FillSurfaceInfo divides by them, so a shape must be built first.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/data/Registry.h"
#include "platform/physics/PhysicsFieldData.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "platform/core/Log.h"

namespace eng {

REGISTER_COMPONENT(BoxCollider)
    .base<Collider>()
    .field("center", &BoxCollider::center)
    .field("size", &BoxCollider::size);

namespace {
// Negative sizes count as positive; NaN or infinity becomes 0, which the floor in CreateShape then
// lifts.
float Sane(float v) { return std::isfinite(v) ? std::fabs(v) : 0.0f; }
}  // namespace

btCollisionShape* BoxCollider::CreateShape(Vector3 scale, std::shared_ptr<void>& keep) {
  keep.reset();
  const Vector3 size = this->size;
  if (!std::isfinite(size.x) || !std::isfinite(size.y) || !std::isfinite(size.z))
    Log::Error("BoxCollider on " + gameObject()->name + ": size is not a number; using 0");
  // Bullet keeps its margin inside a box; a floor of 0.1 mm keeps flat boxes well-formed.
  builtHalf_ = {std::max(Sane(size.x) * scale.x * 0.5f, 1e-4f), std::max(Sane(size.y) * scale.y * 0.5f, 1e-4f),
                std::max(Sane(size.z) * scale.z * 0.5f, 1e-4f)};
  return new btBoxShape(btVector3(builtHalf_.x, builtHalf_.y, builtHalf_.z));
}

void BoxCollider::FillSurfaceInfo(Vector3 p, int, int, RaycastHit& hit) const {
  // Face UVs as the built-in cube lays them out, from the hit's place on the face.
  Vector3 n{p.x / builtHalf_.x * 0.5f, p.y / builtHalf_.y * 0.5f, p.z / builtHalf_.z * 0.5f};
  float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  Vector2 uv;
  Vector3 full = builtHalf_ * 2.0f;
  // The largest share picks the face; on a tie Z wins over X, and X over Y. With half extents (1,
  // 2, 3), the point (0.5, 1, 3) gives n = (0.25, 0.25, 0.5): the +Z face, uv (0.75, 0.75), world
  // size 2 by 4.
  if (az >= ax && az >= ay) {
    uv = n.z > 0 ? Vector2{n.x + 0.5f, n.y + 0.5f} : Vector2{0.5f - n.x, n.y + 0.5f};
    hit.textureWorldSize = {full.x, full.y};
  } else if (ax >= ay) {
    uv = n.x > 0 ? Vector2{0.5f - n.z, n.y + 0.5f} : Vector2{n.z + 0.5f, n.y + 0.5f};
    hit.textureWorldSize = {full.z, full.y};
  } else {
    uv = n.y > 0 ? Vector2{n.x + 0.5f, 0.5f - n.z} : Vector2{n.x + 0.5f, n.z + 0.5f};
    hit.textureWorldSize = {full.x, full.z};
  }
  hit.textureCoord = {Mathf::Clamp01(uv.x), Mathf::Clamp01(uv.y)};
}

}  // namespace eng
