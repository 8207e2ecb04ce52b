#include "platform/physics/CharacterController.h"

#include "platform/data/Registry.h"
#include "platform/physics/PhysicsFieldData.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

namespace eng {

REGISTER_COMPONENT(CharacterController)
    .field("center", &CharacterController::center)
    .field("radius", &CharacterController::radius)
    .field("height", &CharacterController::height)
    .field("slopeLimit", &CharacterController::slopeLimit)
    .field("stepOffset", &CharacterController::stepOffset)
    .field("skinWidth", &CharacterController::skinWidth);

namespace {

struct Capsule {
  float radius = 0.5f;
  float half = 0.5f;  // half the straight part
};

Capsule Measure(const CharacterController& cc, Vector3 scale) {
  Capsule c;
  const float radius = cc.radius, height = cc.height;
  float r = std::isfinite(radius) ? std::fabs(radius) : 0.5f;
  float h = std::isfinite(height) ? std::fabs(height) : 2.0f;
  c.radius = std::max(r * std::max(std::fabs(scale.x), std::fabs(scale.z)), 1e-3f);
  c.half = std::max(h * std::fabs(scale.y) - 2 * c.radius, 0.0f) * 0.5f;
  return c;
}

btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 Vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

}  // namespace

btCollisionShape* CharacterController::CreateShape(Vector3 scale, std::shared_ptr<void>& keep) {
  keep.reset();
  isTrigger = false;  // a character is solid
  Capsule c = Measure(*this, scale);
  return new btCapsuleShape(c.radius, c.half * 2);
}

int CharacterController::Move(Vector3 motion) {
  Transform* t = transform();
  if (!t || !isActiveAndEnabled()) return CollisionFlags::None;
  PhysicsWorld& w = PhysicsWorld::Get();
  Capsule cap = Measure(*this, t->lossyScale());
  btCapsuleShape shape(cap.radius, cap.half * 2);
  const int mask = Physics::GetLayerCollisionMask(gameObject()->layer);
  const float skin = std::max(skinWidth, 1e-4f);
  const float minUp = std::cos(Mathf::Clamp(slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad);
  const Vector3 start = t->TransformPoint(center);
  Vector3 offset = start - t->position();
  int flags = CollisionFlags::None;

  // One straight cast: how far the capsule gets along `d` (length `len`), and what stopped it.
  auto cast = [&](Vector3 from, Vector3 d, float len, RaycastHit& hit) -> float {
    if (len <= 1e-6f) return 0;
    btTransform at(btQuaternion::getIdentity(), Bt(from));
    if (!w.Sweep(shape, at, Bt(d), len + skin, mask, false, &hit, t, true)) return len;
    return std::clamp(hit.distance - skin, 0.0f, len);
  };

  Vector3 pos = Vec(w.Depenetrate(shape, Bt(start), mask, t));
  const float footStart = pos.y - cap.half - cap.radius;  // lowest point before this move
  RaycastHit hit;

  // 1. Up: the step height (when on the ground) and any upward part of the motion.
  float rise = std::max(motion.y, 0.0f) + (grounded_ ? std::max(stepOffset, 0.0f) : 0.0f);
  float risen = cast(pos, {0, 1, 0}, rise, hit);
  if (risen < rise - 1e-5f) flags |= CollisionFlags::Above;
  pos.y += risen;

  // 2. Across, sliding along what is in the way (steep surfaces count as walls).
  Vector3 left{motion.x, 0, motion.z};
  for (int i = 0; i < 4 && left.Magnitude() > 1e-6f; ++i) {
    float len = left.Magnitude();
    Vector3 d = left / len;
    float went = cast(pos, d, len, hit);
    pos += d * went;
    if (went >= len - 1e-6f) break;
    flags |= CollisionFlags::Sides;
    Vector3 n = hit.normal;
    if (n.y < minUp) n = Vector3{n.x, 0, n.z}.Normalized();
    if (n.SqrMagnitude() < 1e-8f) break;
    left = d * (len - went);
    left -= n * Vector3::Dot(left, n);
    left.y = std::max(left.y, 0.0f);
  }

  // 3. Down: back by what was risen, plus the downward part of the motion; a little further
  // to find the ground under a character standing still.
  float drop = risen + std::max(-motion.y, 0.0f);
  float probe = drop + skin * 2;
  float fell = cast(pos, {0, -1, 0}, probe, hit);
  if (fell < probe - 1e-6f) {
    // Ground: a surface within the slope limit, or an edge (a step's corner) under the lower
    // cap no higher than a step above where the feet were.
    if (hit.normal.y >= minUp || (hit.normal.y > 0 && hit.point.y - footStart <= stepOffset + skin)) {
      flags |= CollisionFlags::Below;
    } else {
      flags |= CollisionFlags::Sides;
      // Too steep to stand on (a slope, or the corner of a step too high): slide down it.
      pos.y -= std::min(fell, drop);
      Vector3 n = hit.normal;
      Vector3 rest = Vector3{0, -(drop - std::min(fell, drop)), 0};
      for (int i = 0; i < 2 && rest.Magnitude() > 1e-6f; ++i) {
        rest -= n * Vector3::Dot(rest, n);
        float len = rest.Magnitude();
        if (len < 1e-6f) break;
        Vector3 d = rest / len;
        float went = cast(pos, d, len, hit);
        pos += d * went;
        if (went >= len - 1e-6f) break;
        rest = d * (len - went);
        n = hit.normal;
      }
      fell = drop = 0;
      if (cast(pos, {0, -1, 0}, skin * 2, hit) < skin * 2 && hit.normal.y >= minUp) flags |= CollisionFlags::Below;
    }
  }
  pos.y -= std::min(fell, drop);

  t->SetPosition(pos - offset);
  float dt = Time::DeltaTime();
  velocity_ = dt > 0 ? (pos - start) / dt : Vector3{};
  grounded_ = (flags & CollisionFlags::Below) != 0;
  flags_ = flags;
  return flags;
}

bool CharacterController::SimpleMove(Vector3 speed) {
  float dt = Time::DeltaTime();
  if (!(dt > 0)) return grounded_;
  fallSpeed_ = grounded_ ? 0.0f : fallSpeed_ + Physics::gravity().y * dt;
  Vector3 motion{speed.x * dt, fallSpeed_ * dt, speed.z * dt};
  if (grounded_) motion.y = -skinWidth;  // stay on the ground down slopes and steps
  Move(motion);
  if (grounded_) fallSpeed_ = 0;
  return grounded_;
}

}  // namespace eng
