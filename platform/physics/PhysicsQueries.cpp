// Queries: rays, sweeps, overlaps and bounds against the world as last prepared.
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldDetail.h"

namespace eng {
using namespace physics_detail;
namespace {

// Rays longer than this lose precision in single-precision Bullet; no scene is this big.
constexpr float kMaxRayLength = 100000.0f;

// The collider a query result names: the compound child for a body, else the object's own.
Collider* ResolveCollider(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info,
                          btTransform* shapeWorld) {
  if (o->getUserIndex() == kKindCollider) {
    if (shapeWorld) *shapeWorld = o->getWorldTransform();
    return static_cast<Collider*>(o->getUserPointer());
  }
  if (o->getUserIndex() != kKindBody) return nullptr;
  if (o->getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
    // A body of one collider uses that collider's shape directly.
    if (shapeWorld) *shapeWorld = o->getWorldTransform();
    return static_cast<Collider*>(o->getCollisionShape()->getUserPointer());
  }
  auto* cs = static_cast<const btCompoundShape*>(o->getCollisionShape());
  int idx = info ? info->m_triangleIndex : 0;
  if (idx < 0 || idx >= cs->getNumChildShapes()) return nullptr;
  if (shapeWorld) *shapeWorld = o->getWorldTransform() * cs->getChildTransform(idx);
  return static_cast<Collider*>(cs->getChildShape(idx)->getUserPointer());
}

// Broadphase test shared by the query callbacks: layer mask on the live object layer, triggers,
// and for bodies whether any of their colliders could match.
bool QueryAccepts(const btCollisionObject* o, uint32_t mask, bool hitTriggers, const Collider* only) {
  if (o->getUserIndex() == kKindCollider) {
    if (!hitTriggers && (o->getUserIndex3() & kFlagTrigger)) return false;
    auto* c = static_cast<const Collider*>(o->getUserPointer());
    if (only && c != only) return false;
    return LayerIn(mask, c->gameObject()->layer);
  }
  if (o->getUserIndex() == kKindBody) {
    auto* b = static_cast<const Rigidbody*>(o->getUserPointer());
    for (Collider* c : PhysicsWorld::StateOf(b).colliders)
      if (PhysicsWorld::StateOf(c).compoundChild && (!only || c == only) &&
          LayerIn(mask, c->gameObject()->layer))
        return true;
  }
  return false;
}

// Slab test of a ray (origin `o`, direction `d`, in the box's frame) against a box of half
// extents `h` grown by `grow`: the entry and exit distances, and the axis and side it enters by.
// False when the ray's line misses the box.
bool SlabEntry(const btVector3& o, const btVector3& d, const btVector3& h, btScalar grow, btScalar& tNear,
               btScalar& tFar, int& axis, btScalar& sign) {
  tNear = -BT_LARGE_FLOAT;
  tFar = BT_LARGE_FLOAT;
  axis = -1;
  sign = 1;
  for (int i = 0; i < 3; ++i) {
    const btScalar hi = h[i] + grow;
    if (std::fabs(d[i]) < 1e-9f) {
      if (o[i] < -hi || o[i] > hi) return false;
      continue;
    }
    btScalar t1 = (-hi - o[i]) / d[i], t2 = (hi - o[i]) / d[i];
    btScalar sg = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      sg = 1;
    }
    if (t1 > tNear) {
      tNear = t1;
      axis = i;
      sign = sg;
    }
    tFar = std::min(tFar, t2);
  }
  return axis >= 0 && tNear <= tFar;
}

// Exact entry of a ray into a box or sphere: Bullet's convex ray test stops within about a
// centimetre, which is too coarse for texture coordinates on a face.
bool RefineConvexHit(const btCollisionShape* shape, const btTransform& shapeWorld, const btVector3& from,
                     const btVector3& dir, btScalar& distance, btVector3& normal) {
  btVector3 o = shapeWorld.invXform(from);
  btVector3 d = shapeWorld.getBasis().transpose() * dir;
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    btScalar tmin, tmax, sign;
    int axis;
    if (!SlabEntry(o, d, h, 0, tmin, tmax, axis, sign) || tmin < 0) return false;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    distance = tmin;
    normal = shapeWorld.getBasis() * n;
    return true;
  }
  if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
    btScalar b = o.dot(d), c = o.dot(o) - r * r;
    btScalar disc = b * b - c;
    if (c < 0 || disc < 0) return false;
    btScalar t = -b - std::sqrt(disc);
    if (t < 0) return false;
    distance = t;
    normal = shapeWorld.getBasis() * ((o + d * t) / r);
    return true;
  }
  return false;
}

// How sure a closed-form ray test is. Near an edge, a face or the ray's end, or from inside the
// shape, Bullet's own test decides, so those rays keep exactly the answer they had.
enum class Exact { Miss, Hit, Unsure };

// A clean entry into a box or sphere from outside, or a clean miss. `slack` is how far from
// the surface a ray must stay for the closed form to decide alone.
Exact ExactConvexRay(const btCollisionShape* shape, const btTransform& shapeWorld, const btVector3& from,
                     const btVector3& dir, btScalar length, btScalar& distance, btVector3& normal) {
  btVector3 o = shapeWorld.invXform(from);
  btVector3 d = shapeWorld.getBasis().transpose() * dir;
  const int type = shape->getShapeType();
  if (type == BOX_SHAPE_PROXYTYPE) {
    const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    const btScalar slack = 1e-3f * (1 + h.x() + h.y() + h.z());
    if (h.x() <= 2 * slack || h.y() <= 2 * slack || h.z() <= 2 * slack) return Exact::Unsure;  // a sheet
    // Slab test on the box grown and shrunk by the slack: both agree on a clean hit or miss.
    btScalar tn, tf, sg;
    int axis;
    if (!SlabEntry(o, d, h, slack, tn, tf, axis, sg)) return Exact::Miss;
    if (tf < 0 || tn > length + slack) return Exact::Miss;  // behind the origin, or past the end
    if (tn < slack) return Exact::Unsure;                   // starts inside or on the surface
    btScalar tn2, tf2, sg2;
    int axis2;
    if (!SlabEntry(o, d, h, -slack, tn2, tf2, axis2, sg2) || tn2 > length - 2 * slack) return Exact::Unsure;
    // The shrunk box is hit, so the box is: its own entry is the exact one.
    btScalar tmin, tmax;
    if (!SlabEntry(o, d, h, 0, tmin, tmax, axis, sg)) return Exact::Unsure;
    btVector3 n(0, 0, 0);
    n[axis] = sg;
    distance = tmin;
    normal = shapeWorld.getBasis() * n;
    return Exact::Hit;
  }
  if (type == SPHERE_SHAPE_PROXYTYPE) {
    const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
    const btScalar slack = 1e-3f * (1 + r);
    const btScalar b = o.dot(d), c = o.dot(o) - r * r;
    // Closest approach of the ray's line to the centre, squared.
    const btScalar miss2 = o.dot(o) - b * b;
    if (miss2 > (r + slack) * (r + slack)) return Exact::Miss;
    const btScalar dc = std::sqrt(o.dot(o));
    if (dc < r + slack) return Exact::Unsure;  // starts inside or on the surface
    if (b > 0) return Exact::Miss;             // moving away from a sphere it is outside of
    if (dc - r > length + slack) return Exact::Miss;
    if (miss2 > (r - slack) * (r - slack) || r <= slack) return Exact::Unsure;  // grazing
    const btScalar t = -b - std::sqrt(b * b - c);
    if (t > length - 2 * slack) return Exact::Unsure;
    distance = t;
    normal = shapeWorld.getBasis() * ((o + d * t) / r);
    return Exact::Hit;
  }
  return Exact::Unsure;
}

// Collects up to `capacity` hits, nearest first, one per collider. With a full buffer it lowers
// the closest-hit fraction to the farthest kept hit, so Bullet skips what could not get in.
// Boxes and spheres of one collider are answered in closed form when the ray clearly enters or
// clearly misses them (Bullet's iterative convex cast costs most of a cast); every other shape
// and every close call goes through Bullet as before.
struct RayCollector : btCollisionWorld::RayResultCallback {
  uint32_t mask = 0;
  uint32_t blockMask = 0;              // layers that are only noted, nearest distance kept
  btScalar blockDistance = BT_LARGE_FLOAT;
  bool hitTriggers = false;
  const Collider* only = nullptr;
  RaycastHit* out = nullptr;
  int capacity = 0;
  int count = 0;
  btVector3 from, dir;
  btScalar length = 0;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!QueryAccepts(o, mask | blockMask, hitTriggers, only)) return false;
    // Answered here: Bullet need not test it again.
    return !const_cast<RayCollector*>(this)->AnswerInClosedForm(o);
  }

  bool AnswerInClosedForm(const btCollisionObject* o) {
    const btCollisionShape* shape = o->getCollisionShape();
    const int type = shape->getShapeType();
    if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE) return false;
    btTransform shapeWorld;
    Collider* c = ResolveCollider(o, nullptr, &shapeWorld);
    if (!c || PhysicsWorld::StateOf(c).shape.get() != shape) return false;
    btScalar distance = 0;
    btVector3 normal;
    switch (ExactConvexRay(shape, shapeWorld, from, dir, length * m_closestHitFraction, distance, normal)) {
      case Exact::Unsure: return false;
      case Exact::Miss: return true;
      case Exact::Hit: break;
    }
    Keep(o, c, shapeWorld, distance, normal, -1, -1);
    return true;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    const btCollisionObject* o = r.m_collisionObject;
    btTransform shapeWorld;
    Collider* c = ResolveCollider(o, r.m_localShapeInfo, &shapeWorld);
    if (!c) return m_closestHitFraction;
    btScalar distance = r.m_hitFraction * length;
    btVector3 normal = normalInWorld ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    int part = -1, tri = -1;
    if (o->getUserIndex() == kKindCollider && r.m_localShapeInfo) {
      part = r.m_localShapeInfo->m_shapePart;
      tri = r.m_localShapeInfo->m_triangleIndex;
    }
    const btCollisionShape* shape = PhysicsWorld::StateOf(c).shape.get();
    if (shape && part < 0) RefineConvexHit(shape, shapeWorld, from, dir, distance, normal);
    Keep(o, c, shapeWorld, distance, normal, part, tri);
    return m_closestHitFraction;
  }

  // One hit on collider c: noted when it blocks, else kept in distance order.
  void Keep(const btCollisionObject* o, Collider* c, const btTransform& shapeWorld, btScalar distance,
            const btVector3& normal, int part, int tri) {
    if (only && c != only) return;
    const int layer = c->gameObject()->layer;
    if (LayerIn(blockMask, layer)) {
      // Only noted: hits beyond the nearest kept one still count, so the cut stays where it is.
      blockDistance = std::min(blockDistance, distance);
      return;
    }
    if (!LayerIn(mask, layer)) return;
    int slot = -1;
    for (int i = 0; i < count; ++i)
      if (out[i].collider == c) {
        slot = i;
        break;
      }
    if (slot >= 0) {
      if (distance >= out[slot].distance) return;
    } else if (count < capacity) {
      slot = count++;
    } else {
      if (distance >= out[count - 1].distance) return;
      slot = count - 1;
    }
    RaycastHit& h = out[slot];
    h.distance = distance;
    btVector3 p = from + dir * distance;
    h.point = FromBt(p);
    h.normal = FromBt(normal.length2() > 0 ? normal.normalized() : normal);
    h.collider = c;
    Rigidbody* body = PhysicsWorld::StateOf(c).body;
    h.rigidbody = body;
    h.transform = body ? body->transform() : c->transform();
    h.textureCoord = {};
    h.barycentricCoordinate = {};
    h.triangleIndex = -1;
    PhysicsWorld::FillSurface(c, FromBt(shapeWorld.invXform(p)), part, tri, h);
    while (slot > 0 && out[slot].distance < out[slot - 1].distance) {
      std::swap(out[slot], out[slot - 1]);
      --slot;
    }
    m_collisionObject = o;
    if (count == capacity) m_closestHitFraction = std::min<btScalar>(1, out[count - 1].distance / length);
  }
};

bool Ignored(const Collider* c, const Transform* ignore) {
  return ignore && c && c->transform()->IsChildOf(ignore);
}

struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  uint32_t mask = 0;
  bool hitTriggers = false;
  const Transform* ignore = nullptr;
  btVector3 forward{0, 0, 0};  // non-zero: skip surfaces moved away from
  const btCollisionObject* best = nullptr;
  Collider* collider = nullptr;
  btVector3 normal{0, 0, 0}, point{0, 0, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (ignore && o->getUserIndex() == kKindCollider && Ignored(static_cast<const Collider*>(o->getUserPointer()), ignore))
      return false;
    return QueryAccepts(o, mask, hitTriggers, nullptr);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    Collider* c = ResolveCollider(r.m_hitCollisionObject, r.m_localShapeInfo, nullptr);
    if (!c || !LayerIn(mask, c->gameObject()->layer) || Ignored(c, ignore)) return m_closestHitFraction;
    btVector3 n = normalInWorld ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (!forward.isZero() && n.dot(forward) >= 0) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    best = r.m_hitCollisionObject;
    collider = c;
    normal = n;
    point = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
};

// The deepest overlap of a probe shape with the world, and the way out of it.
struct PenetrationCollector : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* probe = nullptr;
  uint32_t mask = 0;
  const Transform* ignore = nullptr;
  btScalar depth = 0;
  btVector3 out{0, 0, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == probe) return false;
    if (o->getUserIndex() == kKindCollider && Ignored(static_cast<const Collider*>(o->getUserPointer()), ignore))
      return false;
    return QueryAccepts(o, mask, false, nullptr);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() >= 0) return 0;
    bool probeIsA = w0->getCollisionObject() == probe;
    const btCollisionObjectWrapper* other = probeIsA ? w1 : w0;
    Collider* c = ContactColliderOf(other);
    if (!c || Ignored(c, ignore) || !LayerIn(mask, c->gameObject()->layer)) return 0;
    if (-cp.getDistance() > depth) {
      depth = -cp.getDistance();
      out = probeIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    }
    return 0;
  }
  static Collider* ContactColliderOf(const btCollisionObjectWrapper* w) {
    if (auto* c = static_cast<Collider*>(w->getCollisionShape()->getUserPointer())) return c;
    const btCollisionObject* o = w->getCollisionObject();
    return o->getUserIndex() == kKindCollider ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
  }
};

}  // namespace

// [SECTION] queries

int PhysicsWorld::Raycast(const btVector3& from, const btVector3& dir, float maxDistance, int layerMask,
                          bool hitTriggers, RaycastHit* out, int capacity, const Collider* only, int blockMask,
                          bool* blocked) {
  if (blocked) *blocked = false;
  if (!out || capacity <= 0 || !(maxDistance > 0) || dir.fuzzyZero()) return 0;
  Prepare();
  if (!world_) return 0;
  btScalar len = std::min(maxDistance, kMaxRayLength);
  RayCollector cb;
  cb.mask = static_cast<uint32_t>(layerMask);
  if (blocked) cb.blockMask = static_cast<uint32_t>(blockMask) & ~cb.mask;
  cb.hitTriggers = hitTriggers;
  cb.only = only;
  cb.out = out;
  cb.capacity = capacity;
  cb.from = from;
  cb.dir = dir.normalized();
  cb.length = len;
  if (!queriesHitBackfaces) cb.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
  world_->rayTest(from, from + cb.dir * len, cb);
  if (blocked && cb.count > 0) *blocked = cb.blockDistance < out[0].distance;
  return cb.count;
}

int PhysicsWorld::Sweep(const btConvexShape& shape, const btTransform& from, const btVector3& dir,
                        float maxDistance, int layerMask, bool hitTriggers, RaycastHit* out, const Transform* ignore,
                        bool forwardOnly) {
  if (!(maxDistance > 0) || dir.fuzzyZero()) return 0;
  Prepare();
  if (!world_) return 0;
  btScalar len = std::min(maxDistance, kMaxRayLength);
  btVector3 d = dir.normalized();
  btTransform to = from;
  to.setOrigin(from.getOrigin() + d * len);
  SweepCollector cb;
  cb.mask = static_cast<uint32_t>(layerMask);
  cb.hitTriggers = hitTriggers;
  cb.ignore = ignore;
  if (forwardOnly) cb.forward = d;
  world_->convexSweepTest(&shape, from, to, cb);
  if (!cb.best || !cb.collider) return 0;
  RaycastHit& h = *out;
  h.distance = cb.m_closestHitFraction * len;
  h.point = FromBt(cb.point);
  h.normal = FromBt(cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal);
  h.collider = cb.collider;
  Rigidbody* body = StateOf(cb.collider).body;
  h.rigidbody = body;
  h.transform = body ? body->transform() : cb.collider->transform();
  h.textureCoord = {};
  h.barycentricCoordinate = {};
  h.triangleIndex = -1;
  return 1;
}

btVector3 PhysicsWorld::Depenetrate(const btConvexShape& shape, btVector3 at, int layerMask, const Transform* ignore) {
  Prepare();
  if (!world_) return at;
  for (int i = 0; i < 4; ++i) {
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btConvexShape*>(&shape));
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    PenetrationCollector cb;
    cb.probe = &probe;
    cb.mask = static_cast<uint32_t>(layerMask);
    cb.ignore = ignore;
    world_->contactTest(&probe, cb);
    if (cb.depth < 1e-4f) break;
    at += cb.out * (cb.depth + 1e-4f);
  }
  return at;
}

int PhysicsWorld::Overlap(const btCollisionShape& shape, const btTransform& at, int layerMask, bool hitTriggers,
                          Collider** out, int capacity) {
  if (!out || capacity <= 0) return 0;
  Prepare();
  if (!world_) return 0;
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
  probe.setWorldTransform(at);
  ContactCollector cb;
  cb.self = &probe;
  cb.mask = static_cast<uint32_t>(layerMask);
  cb.hitTriggers = hitTriggers;
  cb.liveLayers = true;
  cb.out = out;
  cb.capacity = capacity;
  world_->contactTest(&probe, cb);
  std::sort(out, out + cb.count,
            [](const Collider* x, const Collider* y) { return StateOf(x).serial < StateOf(y).serial; });
  return cb.count;
}

Bounds PhysicsWorld::BoundsOf(const Collider* c) const {
  const auto& s = StateOf(c);
  if (!s.registered || !s.shape || !(s.inWorld || s.compoundChild))
    return Bounds(c->transform()->position(), Vector3{});
  btTransform t;
  if (s.compoundChild) {
    const auto& bs = StateOf(s.body);
    t = bs.body->getWorldTransform();
    btTransform local = s.localInBody;
    local.setOrigin(local.getOrigin() - bs.com);
    t = t * local;
  } else {
    t = s.object->getWorldTransform();
  }
  btVector3 mn, mx;
  s.shape->getAabb(t, mn, mx);
  return Bounds::FromMinMax(FromBt(mn), FromBt(mx));
}

}  // namespace eng
