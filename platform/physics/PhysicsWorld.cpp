#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/MeshEdges.h"
#include "platform/physics/PhysicsWorldDetail.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TouchIslands.h"

namespace eng {
using namespace physics_detail;
namespace {

constexpr float kFriction = 0.6f;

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

// A pile holds about 9 manifolds and 9 collision algorithms per body at its peak (measured in
// bench_physics_step's 2,000-body pile); Bullet's default of 4,096 stays the floor.
int ManifoldPoolFor(size_t bodies) {
  return static_cast<int>(std::clamp<size_t>(bodies * 12, 4096, size_t{1} << 20));
}
int AlgorithmPoolFor(size_t bodies) {
  return static_cast<int>(std::clamp<size_t>(bodies * 14, 4096, size_t{1} << 20));
}

// Pairs the broadphase keeps: every pair with a trigger (the trigger pass reads them; layers are
// checked there, as a compound's colliders may differ from their body), otherwise never two
// static or kinematic objects, and only layers the matrix lets collide.
struct LayerFilter : btOverlapFilterCallback {
  const uint32_t* matrix = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const int flags = a->getUserIndex3() | b->getUserIndex3();
    if (flags & kFlagNoPairs) return false;
    if (flags & kFlagTrigger) return true;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    return (matrix[a->getUserIndex2() & 31] >> (b->getUserIndex2() & 31)) & 1u;
  }
};

// The head of an object's list of broadphase partners (nullptr for an object not of ours).
int32_t* PartnersOf(const btBroadphaseProxy* p) {
  auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
  if (!o) return nullptr;
  if (o->getUserIndex() == kKindCollider)
    return &PhysicsWorld::StateOf(static_cast<const Collider*>(o->getUserPointer())).partners;
  if (o->getUserIndex() == kKindBody)
    return &PhysicsWorld::StateOf(static_cast<const Rigidbody*>(o->getUserPointer())).partners;
  return nullptr;
}

// Each object's broadphase partners as doubly linked lists in one pool of pair records (reused,
// so a steady world allocates nothing for them once the pool has grown to its most pairs). A
// record is on both sides' lists; a list node is record * 2 + side. A pair is found by walking
// both sides' lists in step (as long as the shorter one: a floor has thousands of partners, what
// rests on it one or two), then unlinked from both at once.
struct PartnerLists {
  struct Record {
    btBroadphaseProxy* proxy[2];
    int32_t next[2], prev[2];
  };
  std::vector<Record> records;
  int32_t free = -1;

  static int32_t RecordOf(int32_t node) { return node >> 1; }
  static int SideOf(int32_t node) { return node & 1; }
  int32_t& Next(int32_t node) { return records[static_cast<size_t>(RecordOf(node))].next[SideOf(node)]; }
  int32_t& Prev(int32_t node) { return records[static_cast<size_t>(RecordOf(node))].prev[SideOf(node)]; }
  // The other side of the pair a node of `proxy`'s list stands for.
  btBroadphaseProxy* Other(int32_t node) const {
    return records[static_cast<size_t>(RecordOf(node))].proxy[1 - SideOf(node)];
  }

  void Link(int32_t* head, int32_t node) {
    Next(node) = *head;
    Prev(node) = -1;
    if (*head >= 0) Prev(*head) = node;
    *head = node;
  }
  void Unlink(int32_t* head, int32_t node) {
    const int32_t n = Next(node), p = Prev(node);
    if (p >= 0)
      Next(p) = n;
    else
      *head = n;
    if (n >= 0) Prev(n) = p;
  }
  void Add(btBroadphaseProxy* p0, int32_t* h0, btBroadphaseProxy* p1, int32_t* h1) {
    if (!h0 && !h1) return;
    int32_t r = free;
    if (r >= 0) {
      free = records[static_cast<size_t>(r)].next[0];
    } else {
      r = static_cast<int32_t>(records.size());
      records.push_back({});
    }
    Record& rec = records[static_cast<size_t>(r)];
    rec.proxy[0] = p0;
    rec.proxy[1] = p1;
    rec.next[0] = rec.next[1] = rec.prev[0] = rec.prev[1] = -1;
    if (h0) Link(h0, r * 2);
    if (h1) Link(h1, r * 2 + 1);
  }
  void Drop(btBroadphaseProxy* p0, int32_t* h0, btBroadphaseProxy* p1, int32_t* h1) {
    int32_t a = h0 ? *h0 : -1, b = h1 ? *h1 : -1, r = -1;
    while (a >= 0 || b >= 0) {
      if (a >= 0) {
        if (Other(a) == p1) {
          r = RecordOf(a);
          break;
        }
        a = Next(a);
      }
      if (b >= 0) {
        if (Other(b) == p0) {
          r = RecordOf(b);
          break;
        }
        b = Next(b);
      }
    }
    if (r < 0) return;
    if (h0) Unlink(h0, r * 2);
    if (h1) Unlink(h1, r * 2 + 1);
    records[static_cast<size_t>(r)].next[0] = free;
    free = r;
  }
};

// Notes that the broadphase added or removed a pair (its pairs are otherwise the same as before),
// and keeps each object's partners (what PairCache visits when the object goes).
struct PairWatch : btOverlappingPairCallback {
  bool* changed = nullptr;
  PartnerLists* partners = nullptr;
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override {
    *changed = true;
    partners->Add(p0, PartnersOf(p0), p1, PartnersOf(p1));
    return nullptr;
  }
  void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) override {
    *changed = true;
    partners->Drop(p0, PartnersOf(p0), p1, PartnersOf(p1));
    return nullptr;
  }
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override { *changed = true; }
};

// Bullet visits every pair of the world for each object it removes (twice: once to free the
// pairs' contact algorithms, once to drop them), so a scene's teardown was quadratic in its
// pairs. An object of ours knows its partners: only its own pairs are visited, in the order
// Bullet's pass would visit them (array order, a pair moved into a freed place next), so the
// pair and contact arrays come out as before. Past pairVisitLimit partners one pass is cheaper.
struct PairCache : btHashedOverlappingPairCache {
  PartnerLists* partners = nullptr;
  std::vector<btBroadphasePair*> scratch;
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    const int32_t* head = PartnersOf(proxy);
    if (!head) {
      btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
      return;
    }
    scratch.clear();
    for (int32_t i = *head; i >= 0; i = partners->Next(i))
      if (btBroadphasePair* pair = findPair(proxy, partners->Other(i))) scratch.push_back(pair);
    std::sort(scratch.begin(), scratch.end());  // cleaning moves no pair
    for (btBroadphasePair* pair : scratch) cleanOverlappingPair(*pair, dispatcher);
  }
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    int32_t* head = PartnersOf(proxy);
    int count = 0;
    if (head)
      for (int32_t i = *head; i >= 0 && count <= PhysicsWorld::pairVisitLimit; i = partners->Next(i)) ++count;
    if (head && count <= PhysicsWorld::pairVisitLimit) {
      // Each removal moves the last pair into the freed place: take the lowest place each time.
      while (*head >= 0) {
        btBroadphasePair* first = nullptr;
        for (int32_t i = *head; i >= 0; i = partners->Next(i))
          if (btBroadphasePair* pair = findPair(proxy, partners->Other(i));
              pair && (!first || pair < first))
            first = pair;
        if (!first) break;
        removeOverlappingPair(first->m_pProxy0, first->m_pProxy1, dispatcher);  // drops the partner
      }
      if (*head < 0) return;
    }
    btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
  }
};

// The narrowphase never runs on trigger pairs: the trigger pass tests them itself.
struct Dispatcher : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    // Bullet's own test, inline (asked for every pair in every step): the many pairs that sleep
    // are turned down before more is read.
    if (!a->isActive() && !b->isActive()) return false;
    if (!a->checkCollideWith(b) || !b->checkCollideWith(a)) return false;
    return !((a->getUserIndex3() | b->getUserIndex3()) & kFlagTrigger);
  }
  // A sleeper that loses a touch wakes: what held it up was removed, switched off, moved away
  // or turned kinematic (Bullet would leave it hanging in the air until something hit it).
  void releaseManifold(btPersistentManifold* m) override {
    if (m->getNumContacts() > 0) {
      for (const btCollisionObject* o : {m->getBody0(), m->getBody1()})
        if (o && o->getActivationState() == ISLAND_SLEEPING && !o->isStaticOrKinematicObject()) o->activate();
    }
    btCollisionDispatcher::releaseManifold(m);
  }
};

struct World : TouchIslandWorld {
  using TouchIslandWorld::TouchIslandWorld;
  // Collects the bodies awake at the end of a step in Bullet's own pass over them (meant for
  // motion states, which this world has none of), so poses are written back for those only.
  std::vector<btRigidBody*>* active = nullptr;
  // Bullet finds a body to remove by searching all its moving bodies (a scene's teardown was
  // quadratic in them): each of ours knows its place. Same swap with the last as Bullet's own.
  static int& IndexOf(btRigidBody* b) {
    return PhysicsWorld::StateOf(static_cast<const Rigidbody*>(b->getUserPointer())).nonStaticIndex;
  }
  void addRigidBody(btRigidBody* body) override {
    const int before = m_nonStaticRigidBodies.size();
    TouchIslandWorld::addRigidBody(body);
    if (m_nonStaticRigidBodies.size() > before) IndexOf(body) = before;
  }
  void addRigidBody(btRigidBody* body, int group, int mask) override {
    const int before = m_nonStaticRigidBodies.size();
    TouchIslandWorld::addRigidBody(body, group, mask);
    if (m_nonStaticRigidBodies.size() > before) IndexOf(body) = before;
  }
  void removeRigidBody(btRigidBody* body) override {
    int i = IndexOf(body);
    const int n = m_nonStaticRigidBodies.size();
    if (i < 0 || i >= n || m_nonStaticRigidBodies[i] != body) i = m_nonStaticRigidBodies.findLinearSearch(body);
    if (i < n) {
      m_nonStaticRigidBodies.swap(i, n - 1);
      m_nonStaticRigidBodies.pop_back();
      if (i < n - 1) IndexOf(m_nonStaticRigidBodies[i]) = i;
    }
    IndexOf(body) = -1;
    btCollisionWorld::removeCollisionObject(body);
  }
  void synchronizeMotionStates() override {
    active->clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
      if (m_nonStaticRigidBodies[i]->isActive()) active->push_back(m_nonStaticRigidBodies[i]);
  }
};

}  // namespace

// [SECTION] world

PhysicsWorld& PhysicsWorld::Get() {
  // Never destroyed: components freed during static destruction still unregister safely.
  static PhysicsWorld* w = new PhysicsWorld();
  return *w;
}

PhysicsWorld::PhysicsWorld() { ResetSettings(); }


void PhysicsWorld::FillSurface(const Collider* c, Vector3 localPoint, int part, int triangle, RaycastHit& hit) {
  c->FillSurfaceInfo(localPoint, part, triangle, hit);
}

void PhysicsWorld::DestroyWorld() {
  world_.reset();
  solver_.reset();
  broadphase_.reset();
  pairCache_.reset();
  dispatcher_.reset();
  config_.reset();
  filter_.reset();
  pairWatch_.reset();
}

void PhysicsWorld::CreateWorld(size_t bodies) {
  // Contact and algorithm pools for the bodies registered so far (a scene registers its bodies
  // before its first step): past a pool's end every manifold or algorithm is a block of its own.
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = ManifoldPoolFor(bodies);
  info.m_defaultMaxCollisionAlgorithmPoolSize = AlgorithmPoolFor(bodies);
  config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
  poolBodies_ = bodies;
  ++structureEpoch_;
  dispatcher_ = std::make_unique<Dispatcher>(config_.get());
  MeshEdges::InstallBoxContacts(dispatcher_.get());
  if (!partnerLists_) partnerLists_ = std::shared_ptr<void>(new PartnerLists, [](void* p) { delete static_cast<PartnerLists*>(p); });
  auto cache = std::make_unique<PairCache>();
  cache->partners = static_cast<PartnerLists*>(partnerLists_.get());
  pairCache_ = std::move(cache);
  broadphase_ = std::make_unique<btDbvtBroadphase>(pairCache_.get());
  auto filter = std::make_unique<LayerFilter>();
  filter->matrix = matrix_;
  filter_ = std::move(filter);
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  auto watch = std::make_unique<PairWatch>();
  watch->changed = &pairsChanged_;
  watch->partners = static_cast<PartnerLists*>(partnerLists_.get());
  pairWatch_ = std::move(watch);
  broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(pairWatch_.get());
  pairsChanged_ = true;
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  MeshEdges::Install();
  auto world = std::make_unique<World>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world->active = &activeBodies_;
  world_ = std::move(world);
  world_->setGravity(gravity_);
  // Static objects are kept asleep and moved by hand; only moving ones need new boxes each step.
  world_->setForceUpdateAllAabbs(false);
  // The broadphase tree's shape depends on heap addresses; sorting the pairs each step by
  // proxy id makes contact order, and so the simulation, independent of them.
  world_->getDispatchInfo().m_deterministicOverlappingPairs = true;
}

void PhysicsWorld::EnsureWorld() {
  // An empty world starts over, so the same scene built again steps exactly as the first time.
  if (world_ && world_->getNumCollisionObjects() == 0 && !delivering_ && !stepping_) DestroyWorld();
  if (!world_) {
    CreateWorld(bodyCount());
    return;
  }
  // Many bodies registered after the world was made: a world with larger pools takes over its
  // objects, in the same order and states (contacts start afresh). Sizes at least double, so a
  // stream of new bodies does this rarely.
  if (bodyCount() <= std::max<size_t>(poolBodies_, 4096 / 12)) return;
  struct Kept {
    btCollisionObject* object;
    int group, mask, activation;
    btScalar deactivationTime;
  };
  std::vector<Kept> objects;
  const auto& arr = world_->getCollisionObjectArray();
  for (int i = 0; i < arr.size(); ++i) {
    const btBroadphaseProxy* p = arr[i]->getBroadphaseHandle();
    objects.push_back({arr[i], p ? p->m_collisionFilterGroup : int(btBroadphaseProxy::DefaultFilter),
                       p ? p->m_collisionFilterMask : int(btBroadphaseProxy::AllFilter), arr[i]->getActivationState(),
                       arr[i]->getDeactivationTime()});
  }
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    if (auto* rb = btRigidBody::upcast(it->object))
      world_->removeRigidBody(rb);
    else
      world_->removeCollisionObject(it->object);
  }
  const size_t grown = std::max(bodyCount(), poolBodies_ * 2);
  DestroyWorld();
  CreateWorld(grown);
  for (const Kept& k : objects) {
    if (auto* rb = btRigidBody::upcast(k.object))
      world_->addRigidBody(rb, k.group, k.mask);
    else
      world_->addCollisionObject(k.object, k.group, k.mask);
    k.object->forceActivationState(k.activation);
    k.object->setDeactivationTime(k.deactivationTime);
  }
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
    if (!b) continue;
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
  ++structureEpoch_;
}

void PhysicsWorld::RefreshProxies() {
  matrixChanged_ = false;
  ++structureEpoch_;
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
  s.queueIndex = queuedColliders_.size();
  queuedColliders_.push_back(c);
}

void PhysicsWorld::QueueBody(Rigidbody* b) {
  auto& s = StateOf(b);
  if (s.queued) return;
  s.queued = true;
  s.queueIndex = queuedBodies_.size();
  queuedBodies_.push_back(b);
}

void PhysicsWorld::Add(Collider* c) {
  auto& s = StateOf(c);
  if (s.registered) return;
  s.registered = true;
  if (!s.serial) s.serial = nextSerial_++;
  s.needsShape = true;
  s.listIndex = colliders_.size();
  colliders_.push_back(c);
  listsDirty_ = true;
  Watch(c->transform(), nullptr, c);
  QueueCollider(c);
}

void PhysicsWorld::ShapeChanged(Collider* c) {
  auto& s = StateOf(c);
  s.needsShape = true;
  if (s.registered) QueueCollider(c);
}

void PhysicsWorld::DetachCollider(Collider* c) {
  auto& s = StateOf(c);
  ++structureEpoch_;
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

namespace {
// Closes up a registration list that removals left holes in, keeping its order and rewriting
// each entry's index.
template <class T>
void CloseHoles(std::vector<T*>& list, size_t& holes) {
  size_t w = 0;
  for (T* x : list)
    if (x) {
      PhysicsWorld::StateOf(x).listIndex = w;
      list[w++] = x;
    }
  list.resize(w);
  holes = 0;
}

// Takes `item` out of `list` at its stored place, leaving a hole (no search); false when it was
// not there.
template <class T>
bool LeaveHole(std::vector<T*>& list, size_t index, const T* item) {
  if (index >= list.size() || list[index] != item) return false;
  list[index] = nullptr;
  return true;
}
}  // namespace

void PhysicsWorld::Remove(Collider* c, bool silent) {
  auto& s = StateOf(c);
  if (!s.registered) return;
  s.registered = false;
  ++structureEpoch_;
  ++colliderRemovals_;
  DetachCollider(c);
  Unwatch(nullptr, c);
  listsDirty_ = true;
  if (LeaveHole(colliders_, s.listIndex, c) && ++colliderHoles_ * 2 > colliders_.size()) CloseColliderHoles();
  awakeMovers_.erase(std::remove(awakeMovers_.begin(), awakeMovers_.end(), c), awakeMovers_.end());
  if (s.queued) {
    // Left as a hole, not searched for (a scene torn down before its first step is all queued).
    LeaveHole(queuedColliders_, s.queueIndex, c);
    s.queued = false;
  }
  if (silent) {
    auto touches = [c](const Pair& p) { return p.a == c || p.b == c; };
    active_.erase(std::remove_if(active_.begin(), active_.end(), touches), active_.end());
    found_.erase(std::remove_if(found_.begin(), found_.end(), touches), found_.end());
    // The next list is written by index during delivery: it loses the collider's pairs after.
    if (dispatching_) silentGone_.push_back(c);
  } else if (!delivering_) {
    FlushRemovedPairs();
  } else {
    removedDuringDelivery_ = true;
  }
}

void PhysicsWorld::Add(Rigidbody* b) {
  auto& s = StateOf(b);
  if (s.registered) return;
  s.registered = true;
  if (!s.serial) s.serial = nextSerial_++;
  s.listIndex = bodies_.size();
  bodies_.push_back(b);
  listsDirty_ = true;
  Watch(b->transform(), b, nullptr);
  s.requested = false;
  NoteRequest(b);  // requests made while it was away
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
  ++structureEpoch_;
  Unwatch(b, nullptr);
  listsDirty_ = true;
  if (s.requested) {
    LeaveHole(requested_, s.requestIndex, b);
    s.requested = false;
  }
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
  // Holes, as for colliders: a scene's teardown removes its bodies one by one.
  if (LeaveHole(bodies_, s.listIndex, b) && ++bodyHoles_ * 2 > bodies_.size()) CloseBodyHoles();
  if (s.queued) {
    LeaveHole(queuedBodies_, s.queueIndex, b);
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
  NoteMoved(b);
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
  s.stayEpoch = 0;  // its body (and so the objects that hear Stay) may have changed
  s.ownHandler.epoch = s.bodyHandler.epoch = 0;
  s.layer = LayerOf(c);
  NoteMoved(c);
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
    MeshEdges::Mark(o, c->IsConcave());
    o->forceActivationState(ISLAND_SLEEPING);  // woken for the steps in which it moves
    o->setWorldTransform(ColliderWorldPose(c));
    o->setInterpolationWorldTransform(o->getWorldTransform());
    // Triggers in a filter group of their own: the trigger pass finds their pairs by it.
    world_->addCollisionObject(o, trigger ? btBroadphaseProxy::SensorTrigger : btBroadphaseProxy::DefaultFilter,
                               btBroadphaseProxy::AllFilter);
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
  ++structureEpoch_;
  NoteMoved(b);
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
  float mass = std::isfinite(b->mass.get()) ? std::max(b->mass.get(), 1e-7f) : 1.0f;
  bool kin = b->isKinematic;
  bool typeChange = kin != s.kinematic;
  if (force || typeChange || mass != s.mass) {
    bool readd = typeChange && s.inWorld && !force;
    if (readd) world_->removeRigidBody(rb);
    ++structureEpoch_;
    int flags = rb->getCollisionFlags();
    if (kin) {
      rb->setMassProps(0, btVector3(0, 0, 0));
      rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
      rb->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      rb->setMassProps(mass, s.unitInertia * mass);
    }
    rb->updateInertiaTensor();
    if (s.kinematic != kin) listsDirty_ = true;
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
      movedBodies_.push_back(b);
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
    movedBodies_.push_back(b);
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
      if (!c) continue;
      StateOf(c).queued = false;
      if (StateOf(c).registered) PlaceCollider(c);
    }
    queuedColliders_.clear();
    for (size_t i = 0; i < queuedBodies_.size(); ++i) {
      Rigidbody* b = queuedBodies_[i];
      if (!b) continue;
      StateOf(b).queued = false;
      if (StateOf(b).registered) RebuildBody(b);
    }
    queuedBodies_.clear();
  }
}

void PhysicsWorld::Prepare() {
  if (!queuedColliders_.empty() || !queuedBodies_.empty()) ApplyStructure();
}

void PhysicsWorld::NoteMoved(Collider* c) {
  auto& s = StateOf(c);
  s.moveRound = testRound_;
  if (s.object && s.inWorld) Stamp(s.object.get());
  if (s.compoundChild && s.body)
    if (btRigidBody* rb = StateOf(s.body).body.get()) Stamp(rb);
}

void PhysicsWorld::NoteMoved(Rigidbody* b) {
  auto& s = StateOf(b);
  s.moveRound = testRound_;
  if (s.body) Stamp(s.body.get());
}

void PhysicsWorld::NoteRequest(Rigidbody* b) {
  auto& s = StateOf(b);
  if (s.requested || !s.registered) return;
  s.requested = true;
  s.requestIndex = requested_.size();
  requested_.push_back(b);
}

// [SECTION] change notification

TransformWatch* PhysicsWorld::WatchOf(const Transform* t) {
  const auto tag = reinterpret_cast<uintptr_t>(t->watch());
  if (!tag || tag > watches_.size()) return nullptr;
  TransformWatch& w = watches_[tag - 1];
  return w.transform == t ? &w : nullptr;
}

void PhysicsWorld::Watch(Transform* t, Rigidbody* b, Collider* c) {
  TransformWatch* w = WatchOf(t);
  if (!w) {
    watches_.push_back({});
    w = &watches_.back();
    w->transform = t;
    w->object = t->gameObject();
    w->layer = w->object ? static_cast<int>(w->object->layer) : 0;
    t->SetWatch(reinterpret_cast<void*>(static_cast<uintptr_t>(watches_.size())));
  }
  if (b) {
    w->bodies.push_back(b);
    StateOf(b).watched = t;
  }
  if (c) {
    w->colliders.push_back(c);
    StateOf(c).watched = t;
  }
}

void PhysicsWorld::Unwatch(Rigidbody* b, Collider* c) {
  Transform* t = b ? StateOf(b).watched : StateOf(c).watched;
  if (!t) return;
  if (b) StateOf(b).watched = nullptr;
  if (c) StateOf(c).watched = nullptr;
  TransformWatch* w = WatchOf(t);
  if (!w) return;
  if (b) w->bodies.erase(std::remove(w->bodies.begin(), w->bodies.end(), b), w->bodies.end());
  if (c) w->colliders.erase(std::remove(w->colliders.begin(), w->colliders.end(), c), w->colliders.end());
  if (!w->bodies.empty() || !w->colliders.empty()) return;
  t->SetWatch(nullptr);
  const size_t idx = static_cast<size_t>(w - watches_.data());
  if (idx + 1 != watches_.size()) {
    *w = std::move(watches_.back());
    w->transform->SetWatch(reinterpret_cast<void*>(static_cast<uintptr_t>(idx + 1)));
  }
  watches_.pop_back();
}


void PhysicsWorld::CloseColliderHoles() { CloseHoles(colliders_, colliderHoles_); }
void PhysicsWorld::CloseBodyHoles() { CloseHoles(bodies_, bodyHoles_); }

void PhysicsWorld::RebuildLists() {
  listsDirty_ = false;
  if (colliderHoles_) CloseColliderHoles();
  if (bodyHoles_) CloseBodyHoles();
  kinematicBodies_.clear();
  for (Rigidbody* b : bodies_)
    if (StateOf(b).kinematic) kinematicBodies_.push_back(b);
  meshColliders_.clear();
  for (Collider* c : colliders_)
    if (dynamic_cast<MeshCollider*>(c)) meshColliders_.push_back(c);
}

// [SECTION] transforms in and out

void PhysicsWorld::UpdateStandalonePose(Collider* c) {
  auto& s = StateOf(c);
  btCollisionObject* o = s.object.get();
  o->setWorldTransform(ColliderWorldPose(c));
  world_->updateSingleAabb(o);
  NoteMoved(c);
}

bool PhysicsWorld::SyncShapeFields(Collider* c) {
  auto& s = StateOf(c);
  if (!s.registered || s.queued) return false;
  if (c->isTrigger != s.trigger || c->ShapeParamsChanged()) {
    s.needsShape = true;
    QueueCollider(c);
    return true;
  }
  return false;
}

void PhysicsWorld::SyncAllFields() {
  if (bodyHoles_) CloseBodyHoles();
  for (Rigidbody* b : bodies_)
    if (StateOf(b).inWorld) SyncBodyFields(b, false);
  if (colliderHoles_) CloseColliderHoles();
  for (Collider* c : colliders_) SyncShapeFields(c);
}

void PhysicsWorld::SyncLayers() {
  // Only after some object's layer was written (the watches' layers are current otherwise).
  if (layerWrites_ == LayerField::writes()) return;
  layerWrites_ = LayerField::writes();
  for (TransformWatch& w : watches_) {
    const int raw = w.object ? static_cast<int>(w.object->layer) : 0;
    if (raw == w.layer) continue;
    w.layer = raw;
    for (Rigidbody* b : w.bodies) {
      auto& s = StateOf(b);
      int layer = LayerOf(b);
      if (!s.inWorld || layer == s.layer) continue;
      ++structureEpoch_;
      s.layer = layer;
      s.body->setUserIndex2(layer);
      world_->refreshBroadphaseProxy(s.body.get());
    }
    for (Collider* c : w.colliders) {
      auto& s = StateOf(c);
      int layer = LayerOf(c);
      if (!s.registered || s.queued || layer == s.layer) continue;
      ++structureEpoch_;
      s.layer = layer;
      if (s.inWorld) {
        s.object->setUserIndex2(layer);
        world_->refreshBroadphaseProxy(s.object.get());
      }
    }
  }
}

void PhysicsWorld::SyncBodyPose(Rigidbody* b) {
  auto& s = StateOf(b);
  if (!s.inWorld) return;
  Transform* t = b->transform();
  if (t->version() == s.version) return;
  Teleport(b, PoseOf(t));
  s.version = t->version();
}

void PhysicsWorld::SyncColliderPose(Collider* c) {
  auto& s = StateOf(c);
  if (!s.registered || s.queued) return;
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

void PhysicsWorld::SyncMoved() {
  // Only Transforms whose version was bumped since the last call: bodies first, then colliders.
  Transform::TakeWatchedMoves(moved_);
  for (Transform* t : moved_)
    if (TransformWatch* w = WatchOf(t))
      for (Rigidbody* b : w->bodies) SyncBodyPose(b);
  for (Transform* t : moved_)
    if (TransformWatch* w = WatchOf(t))
      for (size_t k = 0; k < w->colliders.size(); ++k) SyncColliderPose(w->colliders[k]);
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
  // Fields are compared only after one was written (PhysicsField counts the writes); a mesh
  // collider's mesh can change without a write, so those are compared every time.
  if (fieldWrites_ != physics_detail::g_fieldWrites) {
    fieldWrites_ = physics_detail::g_fieldWrites;
    SyncAllFields();
  }
  if (listsDirty_) RebuildLists();
  for (Collider* c : meshColliders_) SyncShapeFields(c);
  SyncLayers();
  SyncMoved();
  for (Rigidbody* b : kinematicBodies_) {
    // Kinematic bodies sleep between moves: a resting one must not keep its load awake.
    auto& s = StateOf(b);
    if (!s.inWorld || !s.kinematic) continue;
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
  Prepare();
}

void PhysicsWorld::WriteBackBody(Rigidbody* b) {
  auto& s = StateOf(b);
  if (!s.inWorld) return;
  btRigidBody* rb = s.body.get();
  bool dynamicMoving = !s.kinematic && rb->isActive();
  if (!dynamicMoving && !s.moved) return;
  s.moved = false;
  NoteMoved(b);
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
  writtenBodies_.push_back(b);
}

void PhysicsWorld::WriteBack() {
  // The bodies Bullet had awake, in registration order as before (Bullet's own order differs
  // only after a body was rebuilt), then those moved by a request that Bullet has asleep.
  writtenBodies_.clear();
  auto order = [](const btRigidBody* x, const btRigidBody* y) {
    return StateOf(static_cast<const Rigidbody*>(x->getUserPointer())).serial <
           StateOf(static_cast<const Rigidbody*>(y->getUserPointer())).serial;
  };
  if (!std::is_sorted(activeBodies_.begin(), activeBodies_.end(), order))
    std::sort(activeBodies_.begin(), activeBodies_.end(), order);
  for (btRigidBody* rb : activeBodies_) WriteBackBody(static_cast<Rigidbody*>(rb->getUserPointer()));
  activeBodies_.clear();
  for (Rigidbody* b : movedBodies_)
    if (StateOf(b).moved) WriteBackBody(b);
  movedBodies_.clear();
}

void PhysicsWorld::SyncSatellites() {
  // Colliders with a collision object of their own on a body that moved in this step.
  for (Rigidbody* b : writtenBodies_)
    for (Collider* c : StateOf(b).colliders) {
      auto& s = StateOf(c);
      if (s.compoundChild || !s.inWorld || s.queued) continue;
      if (c->transform()->version() == s.version) continue;
      SyncColliderPose(c);
    }
  writtenBodies_.clear();
}

// [SECTION] step

void PhysicsWorld::Step(float dt) {
  if (stepping_ || delivering_ || !(dt > 0)) return;
  if (colliderCount() == 0 && bodyCount() == 0 && active_.empty()) return;
  EnsureWorld();
  stepping_ = true;
  ++stepCount_;
  SyncFromTransforms();
  // Bodies with requests only; one not in the world yet keeps them for a later step.
  size_t kept = 0;
  for (size_t i = 0; i < requested_.size(); ++i) {
    Rigidbody* b = requested_[i];
    if (!b) continue;  // removed since its request
    auto& s = StateOf(b);
    if (!s.body || !s.inWorld) {
      s.requestIndex = kept;
      requested_[kept++] = b;
      continue;
    }
    s.requested = false;
    ApplyBodyRequests(b);
  }
  requested_.resize(kept);
  world_->stepSimulation(dt, 0, dt);
  WriteBack();
  SyncSatellites();
  Prepare();
  stepping_ = false;
  FindTriggerPairs();
  DispatchTriggers();
}
}  // namespace eng
