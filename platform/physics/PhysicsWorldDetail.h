#pragma once
// Internal to platform/physics: small helpers and the contact collector shared by the world's
// rooms (the world and its placement, trigger pairs, queries).
#include <algorithm>
#include <cmath>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace eng::physics_detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }

inline bool LayerIn(uint32_t mask, int layer) {
  return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
}

inline Collider* ContactCollider(const btCollisionObjectWrapper* w) {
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
    return liveLayers ? static_cast<int>(c->gameObject()->layer) : PhysicsWorld::StateOf(c).layer;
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

}  // namespace eng::physics_detail
