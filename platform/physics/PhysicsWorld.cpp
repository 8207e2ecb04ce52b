#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"

namespace eng {
namespace {

// Rays longer than this lose precision in single-precision Bullet; no scene is this big.
constexpr float kMaxRayLength = 100000.0f;
constexpr float kFriction = 0.6f;

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }

bool LayerIn(uint32_t mask, int layer) {
  return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
}

int LayerOf(const Component* c) {
  int l = c->gameObject()->layer;
  return l >= 0 && l < 32 ? l : 0;
}

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

btTransform PoseOf(const Transform* t) {
  return btTransform(ToBt(t->rotation()), ToBt(t->position()));
}

bool SamePose(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

// Unity-style drag (velocity loses drag*dt of itself per step) as Bullet's damping (the share
// lost per second).
btScalar DragToDamping(float drag, float dt) {
  if (!(drag > 0) || !(dt > 0)) return 0;
  double keep = std::max(0.0, 1.0 - static_cast<double>(drag) * dt);
  return static_cast<btScalar>(std::clamp(1.0 - std::pow(keep, 1.0 / dt), 0.0, 1.0));
}

// Pairs the broadphase hands to the narrowphase: never triggers (found by contact tests), never
// two static or kinematic objects, and only layers the matrix lets collide.
struct LayerFilter : btOverlapFilterCallback {
  const uint32_t* matrix = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if ((a->getUserIndex3() | b->getUserIndex3()) & (kFlagTrigger | kFlagNoPairs)) return false;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    return (matrix[a->getUserIndex2() & 31] >> (b->getUserIndex2() & 31)) & 1u;
  }
};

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

// Exact entry of a ray into a box or sphere: Bullet's convex ray test stops within about a
// centimetre, which is too coarse for texture coordinates on a face.
bool RefineConvexHit(const btCollisionShape* shape, const btTransform& shapeWorld, const btVector3& from,
                     const btVector3& dir, btScalar& distance, btVector3& normal) {
  btVector3 o = shapeWorld.invXform(from);
  btVector3 d = shapeWorld.getBasis().transpose() * dir;
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    btScalar tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar sign = 1;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < 1e-9f) {
        if (o[i] < -h[i] || o[i] > h[i]) return false;
        continue;
      }
      btScalar t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
      btScalar s = -1;
      if (t1 > t2) {
        std::swap(t1, t2);
        s = 1;
      }
      if (t1 > tmin) {
        tmin = t1;
        axis = i;
        sign = s;
      }
      tmax = std::min(tmax, t2);
    }
    if (axis < 0 || tmin > tmax || tmin < 0) return false;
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

// Collects up to `capacity` hits, nearest first, one per collider. With a full buffer it lowers
// the closest-hit fraction to the farthest kept hit, so Bullet skips what could not get in.
struct RayCollector : btCollisionWorld::RayResultCallback {
  uint32_t mask = 0;
  bool hitTriggers = false;
  const Collider* only = nullptr;
  RaycastHit* out = nullptr;
  int capacity = 0;
  int count = 0;
  btVector3 from, dir;
  btScalar length = 0;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return QueryAccepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, hitTriggers, only);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    const btCollisionObject* o = r.m_collisionObject;
    btTransform shapeWorld;
    Collider* c = ResolveCollider(o, r.m_localShapeInfo, &shapeWorld);
    if (!c || (only && c != only) || !LayerIn(mask, c->gameObject()->layer)) return m_closestHitFraction;
    btScalar distance = r.m_hitFraction * length;
    btVector3 normal = normalInWorld ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    int part = -1, tri = -1;
    if (o->getUserIndex() == kKindCollider && r.m_localShapeInfo) {
      part = r.m_localShapeInfo->m_shapePart;
      tri = r.m_localShapeInfo->m_triangleIndex;
    }
    const btCollisionShape* shape = PhysicsWorld::StateOf(c).shape.get();
    if (shape && part < 0) RefineConvexHit(shape, shapeWorld, from, dir, distance, normal);

    int slot = -1;
    for (int i = 0; i < count; ++i)
      if (out[i].collider == c) {
        slot = i;
        break;
      }
    if (slot >= 0) {
      if (distance >= out[slot].distance) return m_closestHitFraction;
    } else if (count < capacity) {
      slot = count++;
    } else {
      if (distance >= out[count - 1].distance) return m_closestHitFraction;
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
    return m_closestHitFraction;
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

Collider* ContactCollider(const btCollisionObjectWrapper* w) {
  if (auto* c = static_cast<Collider*>(w->getCollisionShape()->getUserPointer())) return c;
  const btCollisionObject* o = w->getCollisionObject();
  if (o->getUserIndex() == kKindCollider) return static_cast<Collider*>(o->getUserPointer());
  return nullptr;
}

// Colliders touching one query object (a trigger or an overlap shape), each once.
struct ContactCollector : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self = nullptr;
  const Collider* selfCollider = nullptr;   // a trigger: skip its own object and body
  const Rigidbody* selfBody = nullptr;
  uint32_t mask = 0;                         // layers that may be reported
  bool hitTriggers = true;
  bool liveLayers = false;                   // queries: the live object layer; triggers: the synced one
  std::vector<Collider*>* found = nullptr;
  Collider** out = nullptr;                  // fixed buffer instead of `found`
  int capacity = 0;
  int count = 0;

  int LayerFor(const Collider* c) const {
    return liveLayers ? c->gameObject()->layer : PhysicsWorld::StateOf(c).layer;
  }
  bool Skip(const Collider* c) const {
    if (!c || c == selfCollider) return true;
    const ColliderState& s = PhysicsWorld::StateOf(c);
    if (!s.registered) return true;
    if (!hitTriggers && s.trigger) return true;
    if (selfCollider && c->gameObject() == selfCollider->gameObject()) return true;
    if (selfBody && s.body == selfBody) return true;
    return !LayerIn(mask, LayerFor(c));
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self) return false;
    if (o->getUserIndex() == kKindCollider) return !Skip(static_cast<const Collider*>(o->getUserPointer()));
    if (o->getUserIndex() == kKindBody) {
      auto* b = static_cast<const Rigidbody*>(o->getUserPointer());
      if (b == selfBody) return false;
      for (Collider* c : PhysicsWorld::StateOf(b).colliders)
        if (PhysicsWorld::StateOf(c).compoundChild && !Skip(c)) return true;
    }
    return false;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > 0) return 0;
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
    Collider* c = ContactCollider(other);
    if (Skip(c)) return 0;
    if (out) {
      for (int i = 0; i < count; ++i)
        if (out[i] == c) return 0;
      if (count < capacity) out[count++] = c;
    } else if (std::find(found->begin(), found->end(), c) == found->end()) {
      found->push_back(c);
    }
    return 0;
  }
};

struct CandidateCollector : btBroadphaseAabbCallback {
  const btCollisionObject* self = nullptr;
  std::vector<const btCollisionObject*>* out = nullptr;
  bool process(const btBroadphaseProxy* p) override {
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (o != self) out->push_back(o);
    return true;
  }
};

// Whether two convex shapes touch. A trigger needs a yes or no, not a depth: GJK alone answers
// that, where a contact test would run EPA for every object fully inside a volume.
bool ConvexOverlap(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb) {
  btGjkEpaSolver2::sResults r;
  btVector3 guess = ta.getOrigin() - tb.getOrigin();
  if (guess.fuzzyZero()) guess.setValue(1, 0, 0);
  if (!btGjkEpaSolver2::Distance(a, ta, b, tb, guess, r)) return true;  // cores overlap, or just touch
  return r.distance <= a->getMargin() + b->getMargin();
}

}  // namespace

// [SECTION] world

PhysicsWorld& PhysicsWorld::Get() {
  // Never destroyed: components freed during static destruction still unregister safely.
  static PhysicsWorld* w = new PhysicsWorld();
  return *w;
}

PhysicsWorld::PhysicsWorld() { ResetSettings(); }

ColliderState& PhysicsWorld::StateOf(const Collider* c) { return *c->phys_; }
RigidbodyState& PhysicsWorld::StateOf(const Rigidbody* b) { return *b->phys_; }

void PhysicsWorld::FillSurface(const Collider* c, Vector3 localPoint, int part, int triangle, RaycastHit& hit) {
  c->FillSurfaceInfo(localPoint, part, triangle, hit);
}

void PhysicsWorld::EnsureWorld() {
  // An empty world starts over, so the same scene built again steps exactly as the first time.
  if (world_ && world_->getNumCollisionObjects() == 0 && !delivering_ && !stepping_) {
    world_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
    filter_.reset();
  }
  if (world_) return;
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  auto filter = std::make_unique<LayerFilter>();
  filter->matrix = matrix_;
  filter_ = std::move(filter);
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                     config_.get());
  world_->setGravity(gravity_);
  // Static objects are kept asleep and moved by hand; only moving ones need new boxes each step.
  world_->setForceUpdateAllAabbs(false);
  // The broadphase tree's shape depends on heap addresses; sorting the pairs each step by
  // proxy id makes contact order, and so the simulation, independent of them.
  world_->getDispatchInfo().m_deterministicOverlappingPairs = true;
}

void PhysicsWorld::ResetSettings() {
  for (auto& m : matrix_) m = 0xFFFFFFFFu;
  matrixChanged_ = true;
  queriesHitTriggers = true;
  queriesHitBackfaces = false;
  SetGravity({0, -9.81f, 0});
}

void PhysicsWorld::SetGravity(const btVector3& g) {
  gravity_ = g;
  if (world_) world_->setGravity(g);
  for (Rigidbody* b : bodies_) {
    auto& s = StateOf(b);
    if (s.body && !s.kinematic && s.gravity) {
      s.body->setGravity(g);
      s.body->activate();
    }
  }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  if (collide) {
    matrix_[a] |= 1u << b;
    matrix_[b] |= 1u << a;
  } else {
    matrix_[a] &= ~(1u << b);
    matrix_[b] &= ~(1u << a);
  }
  matrixChanged_ = true;
}

void PhysicsWorld::RefreshProxies() {
  matrixChanged_ = false;
  if (!world_) return;
  // Dropping a proxy drops its pairs; the filter decides anew when they meet again.
  auto& objs = world_->getCollisionObjectArray();
  for (int i = 0; i < objs.size(); ++i) world_->refreshBroadphaseProxy(objs[i]);
}

// [SECTION] registration

void PhysicsWorld::QueueCollider(Collider* c) {
  auto& s = StateOf(c);
  if (s.queued) return;
  s.queued = true;
  queuedColliders_.push_back(c);
}

void PhysicsWorld::QueueBody(Rigidbody* b) {
  auto& s = StateOf(b);
  if (s.queued) return;
  s.queued = true;
  queuedBodies_.push_back(b);
}

void PhysicsWorld::Add(Collider* c) {
  auto& s = StateOf(c);
  if (s.registered) return;
  s.registered = true;
  if (!s.serial) s.serial = nextSerial_++;
  s.needsShape = true;
  colliders_.push_back(c);
  QueueCollider(c);
}

void PhysicsWorld::ShapeChanged(Collider* c) {
  auto& s = StateOf(c);
  s.needsShape = true;
  if (s.registered) QueueCollider(c);
}

void PhysicsWorld::DetachCollider(Collider* c) {
  auto& s = StateOf(c);
  if (s.body) {
    auto& bs = StateOf(s.body);
    if (s.compoundChild && bs.compound) {
      bs.compound->removeChildShape(s.shape.get());
      if (bs.body && bs.body->getCollisionShape() == s.shape.get()) bs.body->setCollisionShape(&emptyShape_);
      QueueBody(s.body);
    }
    bs.colliders.erase(std::remove(bs.colliders.begin(), bs.colliders.end(), c), bs.colliders.end());
  }
  if (s.inWorld && world_) world_->removeCollisionObject(s.object.get());
  s.inWorld = false;
  s.body = nullptr;
  s.compoundChild = false;
}

void PhysicsWorld::Remove(Collider* c, bool silent) {
  auto& s = StateOf(c);
  if (!s.registered) return;
  s.registered = false;
  DetachCollider(c);
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
  awakeMovers_.erase(std::remove(awakeMovers_.begin(), awakeMovers_.end(), c), awakeMovers_.end());
  if (s.queued) {
    queuedColliders_.erase(std::remove(queuedColliders_.begin(), queuedColliders_.end(), c), queuedColliders_.end());
    s.queued = false;
  }
  if (silent) {
    auto touches = [c](const Pair& p) { return p.a == c || p.b == c; };
    active_.erase(std::remove_if(active_.begin(), active_.end(), touches), active_.end());
    next_.erase(std::remove_if(next_.begin(), next_.end(), touches), next_.end());
    found_.erase(std::remove_if(found_.begin(), found_.end(), touches), found_.end());
  } else if (!delivering_) {
    FlushRemovedPairs();
  }
}

void PhysicsWorld::Add(Rigidbody* b) {
  auto& s = StateOf(b);
  if (s.registered) return;
  s.registered = true;
  if (!s.serial) s.serial = nextSerial_++;
  bodies_.push_back(b);
  QueueBody(b);
  // Colliders below may now belong to this body instead of being static or an outer body's.
  for (Collider* c : b->gameObject()->GetComponentsInChildren<Collider>())
    if (StateOf(c).registered) QueueCollider(c);
}

void PhysicsWorld::Remove(Rigidbody* b, bool silent) {
  auto& s = StateOf(b);
  if (!s.registered) return;
  s.registered = false;
  if (s.inWorld && world_) world_->removeRigidBody(s.body.get());
  s.inWorld = false;
  s.dynamicInWorld = false;
  // Its colliders stay where they are, static (or with an outer body) from now on.
  auto cols = std::move(s.colliders);
  s.colliders.clear();
  if (s.body) s.body->setCollisionShape(&emptyShape_);
  for (Collider* c : cols) {
    auto& cs = StateOf(c);
    if (cs.compoundChild && s.compound) s.compound->removeChildShape(cs.shape.get());
    cs.compoundChild = false;
    cs.body = nullptr;
    if (cs.inWorld && world_) world_->removeCollisionObject(cs.object.get());
    cs.inWorld = false;
    if (cs.registered) QueueCollider(c);
  }
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end());
  if (s.queued) {
    queuedBodies_.erase(std::remove(queuedBodies_.begin(), queuedBodies_.end(), b), queuedBodies_.end());
    s.queued = false;
  }
}

Rigidbody* PhysicsWorld::FindBody(const Collider* c) const {
  for (const GameObject* g = c->gameObject(); g; g = g->parentObject())
    for (auto& comp : g->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
        if (StateOf(rb).registered) return rb;
  return nullptr;
}

// [SECTION] placement

btTransform PhysicsWorld::ColliderWorldPose(const Collider* c) const {
  const Transform* t = c->transform();
  return btTransform(ToBt(t->rotation()), ToBt(t->TransformPoint(c->ShapeCenter())));
}

btTransform PhysicsWorld::RelativePose(const Rigidbody* b, const Collider* c) const {
  // Composed from local values only, so a moving body gives the same answer every step.
  const Transform* bt = b->transform();
  Vector3 p = c->ShapeCenter();
  Quaternion q;
  for (const Transform* t = c->transform(); t && t != bt; t = t->parent()) {
    p = t->localRotation() * Vector3::Scale(t->localScale(), p) + t->localPosition();
    q = t->localRotation() * q;
  }
  p = Vector3::Scale(bt->lossyScale(), p);
  return btTransform(ToBt(q.Normalized()), ToBt(p));
}

btTransform PhysicsWorld::ObjectPose(const Rigidbody* b) const {
  const auto& s = StateOf(b);
  if (!s.body || !s.inWorld) return PoseOf(b->transform());
  btTransform t = s.body->getWorldTransform();
  t.setOrigin(t.getOrigin() - t.getBasis() * s.com);
  return t;
}

void PhysicsWorld::Teleport(Rigidbody* b, const btTransform& objectPose) {
  auto& s = StateOf(b);
  if (!s.body || !s.inWorld) return;
  btTransform t = objectPose;
  t.setOrigin(t.getOrigin() + t.getBasis() * s.com);
  s.body->setWorldTransform(t);
  s.body->setInterpolationWorldTransform(t);
  s.body->activate();
  s.lastMoved = stepping_ ? stepCount_ : stepCount_ + 1;
  world_->updateSingleAabb(s.body.get());
}

void PhysicsWorld::PlaceCollider(Collider* c) {
  auto& s = StateOf(c);
  Rigidbody* body = FindBody(c);
  bool trigger = c->isTrigger;
  if (auto* m = dynamic_cast<MeshCollider*>(c)) {
    // Triangle meshes cannot move with a dynamic body or act as a volume: use the hull there.
    bool want = !trigger && !(body && !body->isKinematic);
    if (m->wantConcave_ != want) {
      m->wantConcave_ = want;
      s.needsShape = true;
    }
  }
  Vector3 scale = Abs(c->transform()->lossyScale());
  DetachCollider(c);
  if (s.needsShape || c->ShapeParamsChanged() || !(scale == s.scale)) {
    s.object.reset();
    s.shape.reset(c->CreateShape(scale, s.keep));
    c->SaveShapeParams();
    s.scale = scale;
    s.needsShape = false;
    if (s.shape) s.shape->setUserPointer(c);
  }
  s.trigger = trigger;
  s.layer = LayerOf(c);
  if (!s.shape) {
    s.version = c->transform()->version();
    return;
  }
  s.body = body;
  if (body) StateOf(body).colliders.push_back(c);
  if (body && !trigger && !c->IsConcave()) {
    s.compoundChild = true;
    s.localInBody = RelativePose(body, c);
    QueueBody(body);
  } else {
    if (!s.object) s.object = std::make_unique<btCollisionObject>();
    btCollisionObject* o = s.object.get();
    o->setCollisionShape(s.shape.get());
    o->setUserPointer(c);
    o->setUserIndex(kKindCollider);
    o->setUserIndex2(s.layer);
    o->setUserIndex3(trigger ? kFlagTrigger : 0);
    o->setFriction(kFriction);
    o->setRestitution(0);
    bool kinematic = !trigger && (body || s.moving);
    int flags = o->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |= kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->forceActivationState(ISLAND_SLEEPING);  // woken for the steps in which it moves
    o->setWorldTransform(ColliderWorldPose(c));
    o->setInterpolationWorldTransform(o->getWorldTransform());
    world_->addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    s.inWorld = true;
  }
  s.version = c->transform()->version();
}

void PhysicsWorld::RebuildBody(Rigidbody* b) {
  auto& s = StateOf(b);
  if (!s.compound) s.compound = std::make_unique<btCompoundShape>(false);  // no tree: rays stay allocation-free
  if (!s.body) {
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, s.compound.get());
    info.m_friction = kFriction;
    info.m_restitution = 0;
    s.body = std::make_unique<btRigidBody>(info);
    s.body->setSleepingThresholds(0.1f, 0.1f);
  }
  btRigidBody* rb = s.body.get();
  if (s.inWorld) world_->removeRigidBody(rb);
  s.inWorld = false;
  btCompoundShape* cs = s.compound.get();
  while (cs->getNumChildShapes() > 0) cs->removeChildShapeByIndex(cs->getNumChildShapes() - 1);

  std::sort(s.colliders.begin(), s.colliders.end(),
            [](const Collider* x, const Collider* y) { return StateOf(x).serial < StateOf(y).serial; });
  // Centre of mass: the colliders' centres weighted by the volume of their boxes.
  btScalar total = 0;
  btVector3 com(0, 0, 0);
  for (Collider* c : s.colliders) {
    auto& cst = StateOf(c);
    if (!cst.compoundChild) continue;
    btVector3 mn, mx;
    cst.shape->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 e = mx - mn;
    btScalar v = std::max<btScalar>(e.x() * e.y() * e.z(), 1e-9f);
    com += cst.localInBody.getOrigin() * v;
    total += v;
  }
  if (total > 0) com /= total;
  s.com = com;
  btVector3 inertia(0, 0, 0);
  for (Collider* c : s.colliders) {
    auto& cst = StateOf(c);
    if (!cst.compoundChild) continue;
    btTransform t = cst.localInBody;
    t.setOrigin(t.getOrigin() - com);
    cs->addChildShape(t, cst.shape.get());
    btVector3 mn, mx;
    cst.shape->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 e = mx - mn;
    btScalar share = std::max<btScalar>(e.x() * e.y() * e.z(), 1e-9f) / total;
    btVector3 local;
    cst.shape->calculateLocalInertia(share, local);
    // Rotated into the body's axes (diagonal kept) and moved by the parallel-axis rule.
    btMatrix3x3 r = t.getBasis();
    btMatrix3x3 rot = r.scaled(local) * r.transpose();
    btVector3 d = t.getOrigin();
    for (int k = 0; k < 3; ++k) inertia[k] += rot[k][k] + share * (d.length2() - d[k] * d[k]);
  }
  bool empty = cs->getNumChildShapes() == 0;
  s.unitInertia = empty ? btVector3(1, 1, 1) * 0.1f : inertia;
  // One collider not turned against the body: its own shape, without the compound's extra
  // dispatch in every contact.
  bool direct = cs->getNumChildShapes() == 1 && cs->getChildTransform(0).getBasis() == btMatrix3x3::getIdentity() &&
                cs->getChildTransform(0).getOrigin().fuzzyZero();
  if (empty)
    rb->setCollisionShape(&emptyShape_);
  else
    rb->setCollisionShape(direct ? cs->getChildShape(0) : cs);
  rb->setUserPointer(b);
  rb->setUserIndex(kKindBody);
  s.layer = LayerOf(b);
  rb->setUserIndex2(s.layer);
  rb->setUserIndex3(empty ? kFlagNoPairs : 0);
  if (!empty) {
    // Continuous collision for things thrown fast enough to pass through a wall in one step.
    btVector3 mn, mx;
    cs->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 e = mx - mn;
    btScalar small = std::max<btScalar>(std::min({e.x(), e.y(), e.z()}) * 0.5f, 0.01f);
    rb->setCcdMotionThreshold(small);
    rb->setCcdSweptSphereRadius(small * 0.8f);
  }
  btTransform pose = PoseOf(b->transform());
  pose.setOrigin(pose.getOrigin() + pose.getBasis() * com);
  rb->setWorldTransform(pose);
  rb->setInterpolationWorldTransform(pose);
  s.version = b->transform()->version();
  SyncBodyFields(b, true);
  world_->addRigidBody(rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  s.inWorld = true;
  if (s.kinematic) {
    rb->forceActivationState(ACTIVE_TAG);
    s.lastMoved = stepCount_ + 1;
  } else {
    rb->forceActivationState(ACTIVE_TAG);
    rb->activate(true);
  }
  s.dynamicInWorld = !s.kinematic;
  // Concave colliders of this body may have to change form if it turned dynamic or kinematic.
  for (Collider* c : s.colliders)
    if (auto* m = dynamic_cast<MeshCollider*>(c))
      if (m->wantConcave_ != (!c->isTrigger && s.kinematic)) QueueCollider(c);
}

void PhysicsWorld::SyncBodyFields(Rigidbody* b, bool force) {
  auto& s = StateOf(b);
  btRigidBody* rb = s.body.get();
  if (!rb) return;
  float mass = std::isfinite(b->mass) ? std::max(b->mass, 1e-7f) : 1.0f;
  bool kin = b->isKinematic;
  bool typeChange = kin != s.kinematic;
  if (force || typeChange || mass != s.mass) {
    bool readd = typeChange && s.inWorld && !force;
    if (readd) world_->removeRigidBody(rb);
    int flags = rb->getCollisionFlags();
    if (kin) {
      rb->setMassProps(0, btVector3(0, 0, 0));
      rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
      rb->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      rb->setMassProps(mass, s.unitInertia * mass);
    }
    rb->updateInertiaTensor();
    s.kinematic = kin;
    s.mass = mass;
    if (readd) {
      world_->addRigidBody(rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
      if (kin) {
        rb->forceActivationState(ACTIVE_TAG);
        s.lastMoved = stepCount_ + 1;
      } else {
        rb->forceActivationState(ACTIVE_TAG);
        rb->activate(true);
      }
      s.dynamicInWorld = !kin;
      for (Collider* c : s.colliders)
        if (dynamic_cast<MeshCollider*>(c)) QueueCollider(c);
    }
    force = true;
  }
  if (force || b->useGravity != s.gravity) {
    s.gravity = b->useGravity;
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(s.gravity && !kin ? gravity_ : btVector3(0, 0, 0));
    rb->activate();
  }
  if (force || b->drag != s.drag || b->angularDrag != s.angularDrag) {
    s.drag = b->drag;
    s.angularDrag = b->angularDrag;
    rb->setDamping(DragToDamping(b->drag, Time::fixedDeltaTime), DragToDamping(b->angularDrag, Time::fixedDeltaTime));
  }
  if (force || b->constraints != s.constraints) {
    s.constraints = b->constraints;
    int k = b->constraints;
    using namespace RigidbodyConstraints;
    rb->setLinearFactor(btVector3(k & FreezePositionX ? 0 : 1, k & FreezePositionY ? 0 : 1, k & FreezePositionZ ? 0 : 1));
    rb->setAngularFactor(btVector3(k & FreezeRotationX ? 0 : 1, k & FreezeRotationY ? 0 : 1, k & FreezeRotationZ ? 0 : 1));
  }
}

void PhysicsWorld::ApplyBodyRequests(Rigidbody* b) {
  auto& s = StateOf(b);
  btRigidBody* rb = s.body.get();
  if (!rb || !s.inWorld) return;
  if (s.kinematic) {
    // Kinematic bodies ignore forces; a move target becomes this step's motion.
    s.force = s.torque = s.deltaV = s.deltaW = s.angularImpulse = btVector3(0, 0, 0);
    s.hasSetVelocity = s.hasSetAngular = false;
    if (s.hasMovePosition || s.hasMoveRotation) {
      btTransform cur = ObjectPose(b);
      btTransform target(s.hasMoveRotation ? s.moveRotation : cur.getRotation(),
                         s.hasMovePosition ? s.movePosition : cur.getOrigin());
      target.setOrigin(target.getOrigin() + target.getBasis() * s.com);
      rb->setWorldTransform(target);  // Bullet derives the velocity from the old pose
      s.moved = true;
      s.lastMoved = stepCount_;
    }
    s.hasMovePosition = s.hasMoveRotation = false;
    return;
  }
  if (s.hasMovePosition || s.hasMoveRotation) {
    btTransform cur = ObjectPose(b);
    Teleport(b, btTransform(s.hasMoveRotation ? s.moveRotation : cur.getRotation(),
                            s.hasMovePosition ? s.movePosition : cur.getOrigin()));
    s.moved = true;
    s.hasMovePosition = s.hasMoveRotation = false;
  }
  bool wake = false;
  if (s.hasSetVelocity) {
    rb->setLinearVelocity(s.setVelocity * rb->getLinearFactor());
    s.hasSetVelocity = false;
    wake = true;
  }
  if (s.hasSetAngular) {
    rb->setAngularVelocity(s.setAngular * rb->getAngularFactor());
    s.hasSetAngular = false;
    wake = true;
  }
  if (!s.deltaV.isZero()) {
    rb->setLinearVelocity(rb->getLinearVelocity() + s.deltaV * rb->getLinearFactor());
    wake = true;
  }
  if (!s.deltaW.isZero()) {
    rb->setAngularVelocity(rb->getAngularVelocity() + s.deltaW * rb->getAngularFactor());
    wake = true;
  }
  if (!s.angularImpulse.isZero()) {
    rb->applyTorqueImpulse(s.angularImpulse);
    wake = true;
  }
  if (!s.force.isZero()) {
    rb->applyCentralForce(s.force);
    wake = true;
  }
  if (!s.torque.isZero()) {
    rb->applyTorque(s.torque);
    wake = true;
  }
  s.force = s.torque = s.deltaV = s.deltaW = s.angularImpulse = btVector3(0, 0, 0);
  if (wake) rb->activate(true);
}

void PhysicsWorld::ApplyStructure() {
  EnsureWorld();
  // Placing colliders queues bodies; rebuilding a body may queue its mesh colliders again.
  for (int round = 0; round < 4 && (!queuedColliders_.empty() || !queuedBodies_.empty()); ++round) {
    for (size_t i = 0; i < queuedColliders_.size(); ++i) {
      Collider* c = queuedColliders_[i];
      StateOf(c).queued = false;
      if (StateOf(c).registered) PlaceCollider(c);
    }
    queuedColliders_.clear();
    for (size_t i = 0; i < queuedBodies_.size(); ++i) {
      Rigidbody* b = queuedBodies_[i];
      StateOf(b).queued = false;
      if (StateOf(b).registered) RebuildBody(b);
    }
    queuedBodies_.clear();
  }
}

void PhysicsWorld::Prepare() {
  if (!queuedColliders_.empty() || !queuedBodies_.empty()) ApplyStructure();
}

// [SECTION] transforms in and out

void PhysicsWorld::UpdateStandalonePose(Collider* c) {
  auto& s = StateOf(c);
  btCollisionObject* o = s.object.get();
  o->setWorldTransform(ColliderWorldPose(c));
  world_->updateSingleAabb(o);
}

void PhysicsWorld::SyncCollider(Collider* c) {
  auto& s = StateOf(c);
  if (!s.registered || s.queued) return;
  if (c->isTrigger != s.trigger || c->ShapeParamsChanged()) {
    s.needsShape = true;
    QueueCollider(c);
    return;
  }
  int layer = LayerOf(c);
  if (layer != s.layer) {
    s.layer = layer;
    if (s.inWorld) {
      s.object->setUserIndex2(layer);
      world_->refreshBroadphaseProxy(s.object.get());
    }
  }
  Transform* t = c->transform();
  if (t->version() == s.version) return;
  if (!(Abs(t->lossyScale()) == s.scale) || FindBody(c) != s.body) {
    QueueCollider(c);  // resized, or moved into or out of a body
    return;
  }
  if (s.compoundChild) {
    btTransform rel = RelativePose(s.body, c);
    if (!SamePose(rel, s.localInBody)) {
      s.localInBody = rel;
      QueueBody(s.body);
    }
  } else if (s.inWorld) {
    if (!s.body && !s.trigger && !s.moving) {
      // A static collider that moves (its body was removed, a tween carries it) pushes like a
      // kinematic one and wakes what it touches.
      s.moving = true;
      btCollisionObject* o = s.object.get();
      o->setCollisionFlags((o->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                           btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    UpdateStandalonePose(c);
    if (!s.trigger) {
      // Awake while it moves (so it wakes what it touches), asleep again after, so that what
      // rests on it can sleep too.
      s.lastMoved = stepCount_;
      btCollisionObject* o = s.object.get();
      if (o->getActivationState() == ISLAND_SLEEPING) {
        o->forceActivationState(ACTIVE_TAG);
        awakeMovers_.push_back(c);
      }
    }
  }
  s.version = t->version();
}

void PhysicsWorld::SyncFromTransforms() {
  Prepare();
  if (matrixChanged_) RefreshProxies();
  for (size_t i = 0; i < awakeMovers_.size();) {
    Collider* c = awakeMovers_[i];
    auto& s = StateOf(c);
    if (s.lastMoved >= stepCount_) {
      ++i;
      continue;
    }
    if (s.inWorld) s.object->forceActivationState(ISLAND_SLEEPING);
    awakeMovers_[i] = awakeMovers_.back();
    awakeMovers_.pop_back();
  }
  for (Rigidbody* b : bodies_) {
    auto& s = StateOf(b);
    if (!s.inWorld) continue;
    SyncBodyFields(b, false);
    int layer = LayerOf(b);
    if (layer != s.layer) {
      s.layer = layer;
      s.body->setUserIndex2(layer);
      world_->refreshBroadphaseProxy(s.body.get());
    }
    Transform* t = b->transform();
    if (t->version() != s.version) {
      Teleport(b, PoseOf(t));
      s.version = t->version();
    }
    if (s.kinematic) {
      // Kinematic bodies sleep between moves: a resting one must not keep its load awake.
      btRigidBody* rb = s.body.get();
      bool moving = s.lastMoved >= stepCount_ || s.hasMovePosition || s.hasMoveRotation;
      if (moving) {
        if (rb->getActivationState() != ACTIVE_TAG) rb->forceActivationState(ACTIVE_TAG);
      } else if (rb->getActivationState() != ISLAND_SLEEPING) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setInterpolationWorldTransform(rb->getWorldTransform());
        rb->forceActivationState(ISLAND_SLEEPING);
      }
    }
  }
  for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(colliders_[i]);
  Prepare();
}

void PhysicsWorld::WriteBack() {
  for (Rigidbody* b : bodies_) {
    auto& s = StateOf(b);
    if (!s.inWorld) continue;
    btRigidBody* rb = s.body.get();
    bool dynamicMoving = !s.kinematic && rb->isActive();
    if (!dynamicMoving && !s.moved) continue;
    s.moved = false;
    if (!s.kinematic && b->maxAngularVelocity > 0) {
      btVector3 w = rb->getAngularVelocity();
      btScalar lim = b->maxAngularVelocity;
      if (w.length2() > lim * lim) rb->setAngularVelocity(w * (lim / w.length()));
    }
    btTransform pose = ObjectPose(b);
    const btQuaternion q = pose.getRotation();
    const btVector3& p = pose.getOrigin();
    Transform* t = b->transform();
    t->SetPositionAndRotation({p.x(), p.y(), p.z()}, Quaternion{q.x(), q.y(), q.z(), q.w()});
    (void)t->position();  // clean again, so later moves of a parent bump this version
    s.version = t->version();
    for (Collider* c : s.colliders) {
      auto& cs = StateOf(c);
      if (cs.compoundChild && c->transform() == t) cs.version = s.version;
    }
  }
}

void PhysicsWorld::SyncSatellites() {
  for (Rigidbody* b : bodies_)
    for (Collider* c : StateOf(b).colliders) {
      auto& s = StateOf(c);
      if (s.compoundChild || !s.inWorld || s.queued) continue;
      if (c->transform()->version() == s.version) continue;
      SyncCollider(c);
    }
}

// [SECTION] step

void PhysicsWorld::Step(float dt) {
  if (stepping_ || delivering_ || !(dt > 0)) return;
  if (colliders_.empty() && bodies_.empty() && active_.empty()) return;
  EnsureWorld();
  stepping_ = true;
  ++stepCount_;
  SyncFromTransforms();
  for (Rigidbody* b : bodies_) ApplyBodyRequests(b);
  world_->stepSimulation(dt, 0, dt);
  WriteBack();
  SyncSatellites();
  Prepare();
  stepping_ = false;
  FindTriggerPairs();
  DispatchTriggers();
}

// [SECTION] triggers

void PhysicsWorld::FindTriggerPairs() {
  found_.clear();
  if (!world_) return;
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider* t = colliders_[i];
    auto& s = StateOf(t);
    if (!s.trigger || !s.inWorld) continue;
    btCollisionObject* self = s.object.get();
    triggerScratch_.clear();
    ContactCollector cb;
    cb.self = self;
    cb.selfCollider = t;
    cb.selfBody = s.body;
    cb.mask = matrix_[s.layer & 31];
    cb.found = &triggerScratch_;
    auto add = [&](Collider* c) {
      if (std::find(triggerScratch_.begin(), triggerScratch_.end(), c) == triggerScratch_.end())
        triggerScratch_.push_back(c);
    };
    btVector3 mn, mx;
    self->getCollisionShape()->getAabb(self->getWorldTransform(), mn, mx);
    candidates_.clear();
    CandidateCollector cc;
    cc.self = self;
    cc.out = &candidates_;
    broadphase_->aabbTest(mn, mx, cc);
    const bool convex = self->getCollisionShape()->isConvex();
    auto* shape = static_cast<const btConvexShape*>(self->getCollisionShape());
    const btTransform& at = self->getWorldTransform();
    for (const btCollisionObject* o : candidates_) {
      if (!cb.needsCollision(const_cast<btBroadphaseProxy*>(o->getBroadphaseHandle()))) continue;
      const btCollisionShape* os = o->getCollisionShape();
      if (o->getUserIndex() == kKindBody && os->getShapeType() == COMPOUND_SHAPE_PROXYTYPE && convex) {
        auto* cs = static_cast<const btCompoundShape*>(os);
        for (int k = 0; k < cs->getNumChildShapes(); ++k) {
          auto* c = static_cast<Collider*>(cs->getChildShape(k)->getUserPointer());
          if (cb.Skip(c) || !cs->getChildShape(k)->isConvex()) continue;
          btTransform ct = o->getWorldTransform() * cs->getChildTransform(k);
          btVector3 cmn, cmx;
          cs->getChildShape(k)->getAabb(ct, cmn, cmx);
          if (!TestAabbAgainstAabb2(mn, mx, cmn, cmx)) continue;
          if (ConvexOverlap(shape, at, static_cast<const btConvexShape*>(cs->getChildShape(k)), ct)) add(c);
        }
      } else if (convex && os->isConvex()) {
        Collider* c = static_cast<Collider*>(os->getUserPointer());
        if (cb.Skip(c)) continue;
        if (ConvexOverlap(shape, at, static_cast<const btConvexShape*>(os), o->getWorldTransform())) add(c);
      } else {
        // Triangle meshes: Bullet's own pair test, triangle by triangle.
        world_->contactPairTest(self, const_cast<btCollisionObject*>(o), cb);
      }
    }
    for (Collider* o : triggerScratch_) {
      uint64_t sa = s.serial, sb = StateOf(o).serial;
      Pair p = sa < sb ? Pair{(sa << 32) | sb, t, o} : Pair{(sb << 32) | sa, o, t};
      found_.push_back(p);
    }
  }
  std::sort(found_.begin(), found_.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
  found_.erase(std::unique(found_.begin(), found_.end(), [](const Pair& x, const Pair& y) { return x.key == y.key; }),
               found_.end());
}

void PhysicsWorld::DispatchTriggers() {
  auto alive = [](const Pair& p) { return StateOf(p.a).registered && StateOf(p.b).registered; };
  ++delivering_;
  next_.clear();
  size_t i = 0, j = 0;
  while (i < active_.size() || j < found_.size()) {
    if (j == found_.size() || (i < active_.size() && active_[i].key < found_[j].key)) {
      Pair p = active_[i++];
      Deliver(TriggerEvent::Exit, p);
    } else if (i == active_.size() || found_[j].key < active_[i].key) {
      Pair p = found_[j++];
      if (!alive(p)) continue;
      next_.push_back(p);
      Deliver(TriggerEvent::Enter, p);
    } else {
      Pair p = active_[i++];
      ++j;
      if (!alive(p)) {
        Deliver(TriggerEvent::Exit, p);
        continue;
      }
      next_.push_back(p);
      Deliver(TriggerEvent::Stay, p);
    }
  }
  active_.swap(next_);
  next_.clear();
  found_.clear();
  --delivering_;
  FlushRemovedPairs();
}

void PhysicsWorld::FlushRemovedPairs() {
  // Pairs that lost a collider (disabled, deactivated, destroyed) end with an Exit, once. The
  // callbacks may take more colliders away: look again until none is left.
  ++delivering_;
  for (;;) {
    auto it = std::find_if(active_.begin(), active_.end(), [](const Pair& p) {
      return !StateOf(p.a).registered || !StateOf(p.b).registered;
    });
    if (it == active_.end()) break;
    Pair p = *it;
    active_.erase(it);
    Deliver(TriggerEvent::Exit, p);
  }
  --delivering_;
}

void PhysicsWorld::Deliver(TriggerEvent e, const Pair& p) {
  // Each side hears of the other: its own object, and its body's object when that differs.
  const Pair sides[2] = {p, {p.key, p.b, p.a}};
  for (const Pair& s : sides) {
    GameObject* own = s.a->gameObject();
    Send(own, s.b, e);
    Rigidbody* body = StateOf(s.a).body;
    if (body && body->gameObject() != own) Send(body->gameObject(), s.b, e);
  }
}

void PhysicsWorld::Send(GameObject* go, Collider* other, TriggerEvent e) {
  if (!go || !go->activeInHierarchy() || go->IsDestroying()) return;
  size_t base = sendScratch_.size();
  for (auto& comp : go->components()) sendScratch_.emplace_back(comp.get());
  size_t end = sendScratch_.size();
  for (size_t k = base; k < end; ++k) {
    Component* c = sendScratch_[k].Get();
    if (!c) continue;
    if (!go->activeInHierarchy()) break;
    switch (e) {
      case TriggerEvent::Enter: c->OnTriggerEnter(other); break;
      case TriggerEvent::Stay: c->OnTriggerStay(other); break;
      case TriggerEvent::Exit: c->OnTriggerExit(other); break;
    }
  }
  sendScratch_.resize(base);
}

// [SECTION] queries

int PhysicsWorld::Raycast(const btVector3& from, const btVector3& dir, float maxDistance, int layerMask,
                          bool hitTriggers, RaycastHit* out, int capacity, const Collider* only) {
  if (!out || capacity <= 0 || !(maxDistance > 0) || dir.fuzzyZero()) return 0;
  Prepare();
  if (!world_) return 0;
  btScalar len = std::min(maxDistance, kMaxRayLength);
  RayCollector cb;
  cb.mask = static_cast<uint32_t>(layerMask);
  cb.hitTriggers = hitTriggers;
  cb.only = only;
  cb.out = out;
  cb.capacity = capacity;
  cb.from = from;
  cb.dir = dir.normalized();
  cb.length = len;
  if (!queriesHitBackfaces) cb.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
  world_->rayTest(from, from + cb.dir * len, cb);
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
