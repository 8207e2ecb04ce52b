// Trigger pairs: which colliders touch each trigger after a step, and the enter/stay/exit
// callbacks that follow from the change.
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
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
  triggerTests_ = 0;
  if (!world_) {
    found_.clear();
    return;
  }
  ++testRound_;
  roundMoved_.swap(movedObjects_);
  movedObjects_.clear();
  roundMovedOverflow_ = movedOverflow_;
  movedOverflow_ = false;
  // Each trigger's candidates: the objects the broadphase pairs it with (kept up to date as
  // boxes move, so a trigger and a sleeping neighbour cost nothing to find). The same pairs as
  // last round give the same candidates.
  const bool samePairs = !pairsChanged_ && scanEpoch_ == structureEpoch_ && scanRound_ + 1 == testRound_;
  pairsChanged_ = false;
  scanEpoch_ = structureEpoch_;
  scanRound_ = testRound_;
  if (samePairs) {
    triggerCandidates_ = prevCandidates_;
    for (Collider* t : roundTriggers_) {
      auto& s = StateOf(t);
      s.candidateRound = testRound_;
      s.candidateBegin = s.prevCandidateBegin;
      s.candidateCount = s.prevCandidateCount;
    }
  } else {
    ScanTriggerCandidates();
  }
  EvaluateTriggers(samePairs);
}

void PhysicsWorld::ScanTriggerCandidates() {
  roundTriggers_.clear();
  btOverlappingPairCache* cache = broadphase_->getOverlappingPairCache();
  const int n = cache->getNumOverlappingPairs();
  btBroadphasePair* pairs = n > 0 ? cache->getOverlappingPairArrayPtr() : nullptr;
  auto triggerOf = [](const btCollisionObject* self) -> Collider* {
    if (!(self->getUserIndex3() & kFlagTrigger) || self->getUserIndex() != kKindCollider) return nullptr;
    auto* t = static_cast<Collider*>(self->getUserPointer());
    auto& s = StateOf(t);
    return s.registered && s.trigger && s.inWorld && s.object.get() == self ? t : nullptr;
  };
  // Triggers are in their own filter group, so the scan reads only the proxies; the pairs found
  // are then grouped by trigger in one array.
  triggerPairScratch_.clear();
  for (int i = 0; i < n; ++i) {
    const btBroadphaseProxy* p0 = pairs[i].m_pProxy0;
    const btBroadphaseProxy* p1 = pairs[i].m_pProxy1;
    if (!((p0->m_collisionFilterGroup | p1->m_collisionFilterGroup) & btBroadphaseProxy::SensorTrigger)) continue;
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    for (int side = 0; side < 2; ++side) {
      Collider* t = triggerOf(side ? b : a);
      if (!t) continue;
      auto& s = StateOf(t);
      if (s.candidateRound != testRound_) {
        s.candidateRound = testRound_;
        s.candidateCount = 0;
        roundTriggers_.push_back(t);
      }
      ++s.candidateCount;
      triggerPairScratch_.push_back({t, side ? a : b});
    }
  }
  uint32_t total = 0;
  for (Collider* t : roundTriggers_) {
    auto& s = StateOf(t);
    s.candidateBegin = total;
    total += s.candidateCount;
    s.candidateCount = 0;
  }
  triggerCandidates_.resize(total);
  for (const auto& [t, other] : triggerPairScratch_) {
    auto& s = StateOf(t);
    triggerCandidates_[s.candidateBegin + s.candidateCount++] = other;
  }
}

void PhysicsWorld::EvaluateTriggers(bool sameTriggers) {
  memoNext_.clear();
  triggerFoundNext_.clear();
  fresh_.clear();
  triggersReused_ = 0;
  for (Collider* t : roundTriggers_) {
    auto& s = StateOf(t);
    if (TriggerUnchanged(t, sameTriggers)) {
      ReuseTrigger(t);
      ++triggersReused_;
    } else {
      TestTrigger(t);
      s.foundBegin = static_cast<uint32_t>(triggerFoundNext_.size());
      triggerFoundNext_.insert(triggerFoundNext_.end(), triggerScratch_.begin(), triggerScratch_.end());
      s.foundCount = static_cast<uint32_t>(triggerScratch_.size());
    }
    s.triggerEpoch = structureEpoch_;
    s.prevCandidateBegin = s.candidateBegin;
    s.prevCandidateCount = s.candidateCount;
  }
  memo_.swap(memoNext_);
  triggerFound_.swap(triggerFoundNext_);
  prevCandidates_.swap(triggerCandidates_);
  MergeFoundPairs(sameTriggers);
}

void PhysicsWorld::MergeFoundPairs(bool sameTriggers) {
  auto byKey = [](const Pair& x, const Pair& y) { return x.key < y.key; };
  auto sameKey = [](const Pair& x, const Pair& y) { return x.key == y.key; };
  std::sort(fresh_.begin(), fresh_.end(), byKey);
  fresh_.erase(std::unique(fresh_.begin(), fresh_.end(), sameKey), fresh_.end());
  // Last round's pairs are still valid only if nothing was placed or removed since (every such
  // change bumps the structure count, and a trigger is reused only without one).
  const bool fromLast = triggersReused_ > 0 && foundEpoch_ == structureEpoch_ && foundRound_ + 1 == testRound_;
  foundEpoch_ = structureEpoch_;
  foundRound_ = testRound_;
  if (!fromLast) {
    found_.swap(fresh_);
    return;
  }
  // Every trigger of last round kept its answer: its pairs are last round's, as they are.
  if (!(sameTriggers && triggersReused_ == roundTriggers_.size())) {
    // Keep last round's pairs that a reused trigger claims again; the others were the
    // re-tested (or gone) triggers' and come back through `fresh_` if they still touch.
    // Only the triggers' states are read (the pair says which sides are triggers).
    auto claims = [this](const Collider* x, const Collider* y, bool yTrigger) {
      const auto& s = StateOf(x);
      if (s.reusedRound != testRound_) return false;
      if (!yTrigger) return true;  // only x can have found it
      const Collider* const* f = triggerFound_.data() + s.foundBegin;
      return std::find(f, f + s.foundCount, y) != f + s.foundCount;
    };
    found_.erase(std::remove_if(found_.begin(), found_.end(),
                                [&](const Pair& p) {
                                  const bool ta = p.flags & kTriggerA, tb = p.flags & kTriggerB;
                                  return !(ta && claims(p.a, p.b, tb)) && !(tb && claims(p.b, p.a, ta));
                                }),
                 found_.end());
  }
  if (fresh_.empty()) return;
  mergeScratch_.resize(found_.size() + fresh_.size());
  auto end = std::set_union(found_.begin(), found_.end(), fresh_.begin(), fresh_.end(), mergeScratch_.begin(), byKey);
  mergeScratch_.resize(static_cast<size_t>(end - mergeScratch_.begin()));
  found_.swap(mergeScratch_);
}

bool PhysicsWorld::TriggerUnchanged(Collider* t, bool samePairs) const {
  const auto& s = StateOf(t);
  if (s.memoRound + 1 != testRound_ || s.triggerEpoch != structureEpoch_) return false;
  if (s.prevCandidateCount != s.candidateCount || MovedSinceLastRound(s.object.get())) return false;
  const btCollisionObject* const* now = triggerCandidates_.data() + s.candidateBegin;
  const btCollisionObject* const* before = prevCandidates_.data() + s.prevCandidateBegin;
  // The same pairs as last round give the same candidates, range for range.
  if (!samePairs)
    for (uint32_t k = 0; k < s.candidateCount; ++k)
      if (now[k] != before[k]) return false;
  if (!roundMovedOverflow_) {
    // Few objects moved: look for those among the candidates (no candidate's memory is read).
    for (const btCollisionObject* m : roundMoved_)
      if (std::find(now, now + s.candidateCount, m) != now + s.candidateCount) return false;
    return true;
  }
  for (uint32_t k = 0; k < s.candidateCount; ++k)
    if (MovedSinceLastRound(now[k])) return false;
  return true;
}

void PhysicsWorld::ReuseTrigger(Collider* t) {
  auto& s = StateOf(t);
  const uint32_t memoBegin = static_cast<uint32_t>(memoNext_.size());
  memoNext_.insert(memoNext_.end(), memo_.begin() + s.memoBegin, memo_.begin() + s.memoBegin + s.memoCount);
  s.memoBegin = memoBegin;
  s.memoRound = testRound_;
  const uint32_t foundBegin = static_cast<uint32_t>(triggerFoundNext_.size());
  triggerFoundNext_.insert(triggerFoundNext_.end(), triggerFound_.begin() + s.foundBegin,
                           triggerFound_.begin() + s.foundBegin + s.foundCount);
  s.foundBegin = foundBegin;
  s.reusedRound = testRound_;
}

void PhysicsWorld::TestTrigger(Collider* t) {
  auto& s = StateOf(t);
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
  // The answer for `c`: the last one when neither side moved since it was found, else `test`.
  const bool haveMemo = s.memoRound + 1 == testRound_;
  const TriggerMemo* memo = haveMemo ? memo_.data() + s.memoBegin : nullptr;
  const size_t memoSize = haveMemo ? s.memoCount : 0;
  s.memoRound = testRound_;
  s.memoBegin = static_cast<uint32_t>(memoNext_.size());
  size_t hint = 0;
  auto answer = [&](const Collider* c, uint32_t moved, auto&& test) {
    const TriggerMemo* m = nullptr;
    for (size_t k = 0; k < memoSize; ++k) {
      size_t idx = hint + k < memoSize ? hint + k : hint + k - memoSize;
      if (memo[idx].other == c) {
        m = &memo[idx];
        hint = idx + 1;
        break;
      }
    }
    TriggerMemo r{c, testRound_, false};
    if (m && m->round > moved && m->round > s.moveRound) {
      r = *m;
    } else {
      r.touching = test();
      ++triggerTests_;
    }
    memoNext_.push_back(r);
    return r.touching;
  };
  btVector3 mn, mx;
  self->getCollisionShape()->getAabb(self->getWorldTransform(), mn, mx);
  // The objects a box query would give: those whose broadphase box meets the trigger's own.
  const btDbvtVolume bounds = btDbvtVolume::FromMM(mn, mx);
  const bool convex = self->getCollisionShape()->isConvex();
  auto* shape = static_cast<const btConvexShape*>(self->getCollisionShape());
  const btTransform& at = self->getWorldTransform();
  for (uint32_t ci = 0; ci < s.candidateCount; ++ci) {
    const btCollisionObject* o = triggerCandidates_[s.candidateBegin + ci];
    auto* proxy = static_cast<btDbvtProxy*>(const_cast<btBroadphaseProxy*>(o->getBroadphaseHandle()));
    if (!proxy || !Intersect(proxy->leaf->volume, bounds)) continue;
    if (!cb.needsCollision(proxy)) continue;
    const btCollisionShape* os = o->getCollisionShape();
    const bool isBody = o->getUserIndex() == kKindBody;
    const uint32_t bodyMoved = isBody ? StateOf(static_cast<const Rigidbody*>(o->getUserPointer())).moveRound : 0;
    if (isBody && os->getShapeType() == COMPOUND_SHAPE_PROXYTYPE && convex) {
      auto* cs = static_cast<const btCompoundShape*>(os);
      for (int k = 0; k < cs->getNumChildShapes(); ++k) {
        auto* c = static_cast<Collider*>(cs->getChildShape(k)->getUserPointer());
        if (cb.Skip(c) || !cs->getChildShape(k)->isConvex()) continue;
        bool touching = answer(c, std::max(StateOf(c).moveRound, bodyMoved), [&] {
          btTransform ct = o->getWorldTransform() * cs->getChildTransform(k);
          btVector3 cmn, cmx;
          cs->getChildShape(k)->getAabb(ct, cmn, cmx);
          return TestAabbAgainstAabb2(mn, mx, cmn, cmx) &&
                 ConvexOverlap(shape, at, static_cast<const btConvexShape*>(cs->getChildShape(k)), ct);
        });
        if (touching) add(c);
      }
    } else if (convex && os->isConvex()) {
      Collider* c = static_cast<Collider*>(os->getUserPointer());
      if (cb.Skip(c)) continue;
      bool touching = answer(c, std::max(StateOf(c).moveRound, bodyMoved), [&] {
        return ConvexOverlap(shape, at, static_cast<const btConvexShape*>(os), o->getWorldTransform());
      });
      if (touching) add(c);
    } else if (!isBody && convex) {
      // A triangle mesh: Bullet's own pair test, triangle by triangle.
      Collider* c = static_cast<Collider*>(o->getUserPointer());
      if (cb.Skip(c)) continue;
      bool touching = answer(c, StateOf(c).moveRound, [&] {
        Collider* hit[1];
        ContactCollector one = cb;
        one.found = nullptr;
        one.out = hit;
        one.capacity = 1;
        one.count = 0;
        world_->contactPairTest(self, const_cast<btCollisionObject*>(o), one);
        return one.count > 0;
      });
      if (touching) add(c);
    } else {
      world_->contactPairTest(self, const_cast<btCollisionObject*>(o), cb);
    }
  }
  s.memoCount = static_cast<uint32_t>(memoNext_.size()) - s.memoBegin;
  for (Collider* o : triggerScratch_) {
    const auto& os = StateOf(o);
    uint64_t sa = s.serial, sb = os.serial;
    const uint8_t other = os.trigger ? 1 : 0;
    fresh_.push_back(sa < sb ? Pair{(sa << 32) | sb, t, o, static_cast<uint8_t>(kTriggerA | (other ? kTriggerB : 0))}
                             : Pair{(sb << 32) | sa, o, t, static_cast<uint8_t>(kTriggerB | (other ? kTriggerA : 0))});
  }
}

void PhysicsWorld::DispatchTriggers() {
  // Every pair is between registered colliders when delivery begins (a removal ends its pairs at
  // once, or marks them for the end of the callbacks); only after a removal inside a callback
  // must a pair be checked.
  const uint64_t removals = colliderRemovals_;
  auto alive = [&](const Pair& p) {
    return removals == colliderRemovals_ || (StateOf(p.a).registered && StateOf(p.b).registered);
  };
  ++delivering_;
  dispatching_ = true;
  silentGone_.clear();
  staySends_ = 0;
  if (next_.size() < active_.size() + found_.size()) next_.resize(active_.size() + found_.size());
  size_t n = 0;
  size_t i = 0, j = 0;
  while (i < active_.size() || j < found_.size()) {
    if (j == found_.size() || (i < active_.size() && active_[i].key < found_[j].key)) {
      Pair p = active_[i++];
      Deliver(TriggerEvent::Exit, p);
    } else if (i == active_.size() || found_[j].key < active_[i].key) {
      Pair p = found_[j++];
      if (!alive(p)) continue;
      p.stayStamp = 0;
      next_[n++] = p;
      Deliver(TriggerEvent::Enter, p);
    } else {
      Pair p = active_[i++];
      ++j;
      if (!alive(p)) {
        Deliver(TriggerEvent::Exit, p);
        continue;
      }
      next_[n++] = p;
      DeliverStayPair(n - 1);
    }
  }
  next_.resize(n);
  dispatching_ = false;
  if (!silentGone_.empty()) {
    // Freed during the callbacks: their pointers are compared, never read.
    auto gone = [this](const Pair& p) {
      return std::find(silentGone_.begin(), silentGone_.end(), p.a) != silentGone_.end() ||
             std::find(silentGone_.begin(), silentGone_.end(), p.b) != silentGone_.end();
    };
    next_.erase(std::remove_if(next_.begin(), next_.end(), gone), next_.end());
    silentGone_.clear();
  }
  active_.swap(next_);
  --delivering_;
  // Pairs that lost a collider during the callbacks (at other times Remove ends them at once).
  if (removedDuringDelivery_) {
    removedDuringDelivery_ = false;
    FlushRemovedPairs();
  }
}

void PhysicsWorld::DeliverStayPair(size_t index) {
  const uint64_t epoch = Component::componentsAddedEpoch();
  if (epoch != stayAdded_ || structureEpoch_ != stayStructure_) {
    stayAdded_ = epoch;
    stayStructure_ = structureEpoch_;
    ++stayStamp_;
  }
  const Pair p = next_[index];
  const bool known = p.stayStamp == stayStamp_;
  const uint64_t removals = colliderRemovals_;
  if (!(known && (p.flags & kQuietA))) DeliverStay(p.a, p.b, epoch);
  if (!(known && (p.flags & kQuietB))) DeliverStay(p.b, p.a, epoch);
  // Remember which sides are quiet, unless the callbacks changed what that depends on (or took
  // a collider away: its state is not read again).
  if (known || removals != colliderRemovals_ || epoch != Component::componentsAddedEpoch() ||
      structureEpoch_ != stayStructure_)
    return;
  auto quiet = [epoch](const Collider* c) {
    const ColliderState& st = StateOf(c);
    return st.stayEpoch == epoch && !st.stayOwn && !st.stayBody;
  };
  Pair& q = next_[index];
  q.flags = static_cast<uint8_t>((q.flags & (kTriggerA | kTriggerB)) | (quiet(p.a) ? kQuietA : 0) |
                                 (quiet(p.b) ? kQuietB : 0));
  q.stayStamp = stayStamp_;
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
  // (Stay goes through DeliverStayPair.)
  for (const auto& [self, other] : {std::pair{p.a, p.b}, std::pair{p.b, p.a}}) {
    Send(self->gameObject(), other, e);
    if (GameObject* bodyObject = BodyObjectOf(self)) Send(bodyObject, other, e);
  }
}

GameObject* PhysicsWorld::BodyObjectOf(const Collider* c) {
  const Rigidbody* body = StateOf(c).body;
  return body && body->gameObject() != c->gameObject() ? body->gameObject() : nullptr;
}

void PhysicsWorld::DeliverStay(Collider* self, Collider* other, uint64_t epoch) {
  // Stay goes only to objects with a component that handles it: each side remembers whether its
  // objects had one, until a component is added anywhere (or the collider is placed again).
  ColliderState& st = StateOf(self);
  if (st.stayEpoch != epoch) {
    st.stayEpoch = epoch;
    st.stayOwn = 2;
    st.stayBody = BodyObjectOf(self) ? 2 : 0;
    st.ownHandler.epoch = st.bodyHandler.epoch = 0;
  }
  if (!st.stayOwn && !st.stayBody) return;
  GameObject* own = self->gameObject();
  GameObject* bodyObject = BodyObjectOf(self);
  if (!st.stayOwn && !bodyObject) return;
  // The callbacks may destroy this collider: its answers are written only while it lives.
  Ref<Component> alive;
  if (st.stayOwn == 2 || bodyObject) alive = self;
  if (st.stayOwn) {
    ++staySends_;
    const uint8_t was = st.stayOwn;
    bool wants = Send(own, other, TriggerEvent::Stay, was == 2, &st.ownHandler);
    if ((was == 2 || bodyObject) && !alive.Get()) return;
    if (was == 2) st.stayOwn = wants ? 1 : 0;
  }
  if (bodyObject && st.stayBody) {
    ++staySends_;
    const uint8_t was = st.stayBody;
    bool wants = Send(bodyObject, other, TriggerEvent::Stay, was == 2, &st.bodyHandler);
    if (was == 2 && alive.Get()) st.stayBody = wants ? 1 : 0;
  }
}

bool PhysicsWorld::Send(GameObject* go, Collider* other, TriggerEvent e, bool answer, StayHandler* handler) {
  if (!go || !go->activeInHierarchy() || go->IsDestroying()) return true;
  if (e == TriggerEvent::Stay && !answer) {
    // One handler and no answer wanted: no other callback comes before it that could destroy it.
    const uint64_t epoch = Component::componentsAddedEpoch();
    const size_t count = go->components().size();
    if (handler && handler->epoch == epoch && handler->components == count) {
      Component* only = handler->only;
      if (!only || !only->wantsTriggerStay()) return false;
      only->OnTriggerStay(other);
      return true;
    }
    Component* only = nullptr;
    int wanting = 0;
    for (auto& comp : go->components())
      if (comp->wantsTriggerStay()) {
        only = comp.get();
        ++wanting;
      }
    if (handler && wanting <= 1) *handler = {only, count, epoch};
    if (wanting == 0) return false;
    if (wanting == 1) {
      only->OnTriggerStay(other);
      return true;
    }
  }
  size_t base = sendScratch_.size();
  for (auto& comp : go->components())
    if (e != TriggerEvent::Stay || comp->wantsTriggerStay()) sendScratch_.emplace_back(comp.get());
  size_t end = sendScratch_.size();
  bool wantsStay = false, complete = true;
  for (size_t k = base; k < end; ++k) {
    Component* c = sendScratch_[k].Get();
    if (!c) continue;
    if (!go->activeInHierarchy()) {
      complete = false;
      break;
    }
    switch (e) {
      case TriggerEvent::Enter: c->OnTriggerEnter(other); break;
      case TriggerEvent::Stay: c->OnTriggerStay(other); break;
      case TriggerEvent::Exit: c->OnTriggerExit(other); break;
    }
    if (sendScratch_[k].Get() && c->wantsTriggerStay()) wantsStay = true;
  }
  sendScratch_.resize(base);
  return wantsStay || !complete;
}
}  // namespace eng
