#pragma once
// Baseline for ray casts: a bare Bullet collision world holding the same shapes at the same poses
// as ours, each object in the collision filter group of its layer, so a layer mask is Bullet's
// own filter mask and `rayTest` with a ClosestRayResultCallback is the whole query. Triggers are
// in it only when the world's queries hit triggers (the setting our casts follow by default).
#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace bench {

struct BareRayWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  bool filterBackfaces = true;

  explicit BareRayWorld(btCollisionWorld* src) {
    filterBackfaces = !eng::PhysicsWorld::Get().queriesHitBackfaces;
    const bool hitTriggers = eng::PhysicsWorld::Get().queriesHitTriggers;
    const auto& arr = src->getCollisionObjectArray();
    for (int i = 0; i < arr.size(); ++i) {
      const btCollisionObject* o = arr[i];
      int layer = -1;
      if (o->getUserIndex() == eng::kKindCollider) {
        if (!hitTriggers && (o->getUserIndex3() & eng::kFlagTrigger)) continue;
        layer = static_cast<const eng::Collider*>(o->getUserPointer())->gameObject()->layer;
      } else if (o->getUserIndex() == eng::kKindBody) {
        layer = static_cast<const eng::Rigidbody*>(o->getUserPointer())->gameObject()->layer;
      }
      if (layer < 0 || layer > 31) continue;
      auto c = std::make_unique<btCollisionObject>();
      c->setCollisionShape(const_cast<btCollisionShape*>(o->getCollisionShape()));
      c->setWorldTransform(o->getWorldTransform());
      world.addCollisionObject(c.get(), static_cast<int>(1u << layer), btBroadphaseProxy::AllFilter);
      objects.push_back(std::move(c));
    }
    world.updateAabbs();
  }
  ~BareRayWorld() {
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }

  // One closest-hit cast; true on a hit, with the hit point.
  bool Cast(const btVector3& from, const btVector3& to, int mask, btVector3* point = nullptr) {
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    cb.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    cb.m_collisionFilterMask = mask;
    if (filterBackfaces) cb.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    world.rayTest(from, to, cb);
    if (point) *point = cb.m_hitPointWorld;
    return cb.hasHit();
  }

  // Every hit along the ray, unsorted; the number of hits.
  int CastAll(const btVector3& from, const btVector3& to, int mask) {
    btCollisionWorld::AllHitsRayResultCallback cb(from, to);
    cb.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    cb.m_collisionFilterMask = mask;
    if (filterBackfaces) cb.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    world.rayTest(from, to, cb);
    return cb.m_collisionObjects.size();
  }
};

}  // namespace bench
