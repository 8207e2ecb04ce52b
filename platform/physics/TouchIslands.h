#pragma once
// Simulation islands joined only over touching pairs. Bullet joins every pair whose boxes
// overlap, so an always-awake body (the player turning on the spot) kept whatever stood near it
// awake, and a row of props a hand apart was one island that one jittering member woke. A pair
// with contact points (within the contact threshold) still joins, so what is hit, pushed or
// stands on a moving body wakes with it; joints and speculative contacts join as before.
#include <new>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace eng {

struct TouchIslands : btSimulationIslandManager {
  void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override {
    auto& objects = world->getCollisionObjectArray();
    int index = 0;
    for (int i = 0; i < objects.size(); ++i) {
      btCollisionObject* o = objects[i];
      if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
      o->setCompanionId(-1);
      o->setHitFraction(1);
    }
    initUnionFind(index);
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0) continue;
      const btCollisionObject* a = m->getBody0();
      const btCollisionObject* b = m->getBody1();
      if (a && b && a->mergesSimulationIslands() && b->mergesSimulationIslands())
        getUnionFind().unite(a->getIslandTag(), b->getIslandTag());
    }
  }
};

// A dynamics world whose islands are TouchIslands (the benchmarks' bare world uses it too, so
// both sides put the same bodies to sleep).
struct TouchIslandWorld : btDiscreteDynamicsWorld {
  TouchIslandWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c)
      : btDiscreteDynamicsWorld(d, b, s, c) {
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    m_islandManager = new (btAlignedAlloc(sizeof(TouchIslands), 16)) TouchIslands();
  }
};

}  // namespace eng
