// Trigger pairs: which colliders touch each trigger after a step, and the enter/stay/exit
// callbacks that follow from the change.
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldDetail.h"

namespace eng {
using namespace physics_detail;
namespace {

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
}  // namespace eng
