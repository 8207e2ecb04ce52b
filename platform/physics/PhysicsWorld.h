#pragma once
// Internal to platform/physics (and its benchmarks): the Bullet world behind Physics, Rigidbody
// and the colliders, and the per-component state it keeps. Game code uses Physics.h.
//
// Design notes.
// - Each enabled collider is either a child of its body's compound shape (convex, non-trigger
//   colliders of a body) or a collision object of its own: static colliders, triggers, and
//   triangle meshes of kinematic bodies ("satellites" of a body, moved after each step).
// - Layers, the trigger flag and the kind of object live in Bullet's user indices so the
//   broadphase filter and the query callbacks need no lookups: user index = kind, user index 2 =
//   layer as of the last sync, user index 3 = flags. Queries read the live object layer instead.
// - Trigger overlaps are found after each step from the broadphase's pairs (the filter keeps pairs
//   with a trigger, the dispatcher never runs the narrowphase on them); a pair whose two sides have
//   not moved since it was last tested keeps that answer. They are sorted by the colliders'
//   serial numbers (assigned in registration order) so callbacks come in the same order on every
//   run; a pair is reported once, to both sides.
// - Nothing here runs game code inside a Bullet callback: callbacks collect, the step delivers.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"

namespace eng {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

enum : int { kKindCollider = 1, kKindBody = 2 };
enum : int { kFlagTrigger = 1, kFlagNoPairs = 2 };
// User index 3 above its flags: the trigger round in which the object last moved (24 bits).
constexpr int kFlagBits = 0xFF, kStampShift = 8;
constexpr uint32_t kStampMask = 0xFFFFFFu;

// Who on one object handles OnTriggerStay: the only component that does (nullptr: none), as of
// Component::componentsAddedEpoch() == epoch with `components` components on the object. Without
// an addition the components can only go, which changes their number, and a handler's flag only
// ever goes off; so while both match, no other component can want the call.
struct StayHandler {
  Component* only = nullptr;
  size_t components = 0;
  uint64_t epoch = 0;
};

// A trigger's last answer for one other collider: touching or not, as tested in round `round`.
struct TriggerMemo {
  const Collider* other = nullptr;
  uint32_t round = 0;
  bool touching = false;
};

struct ColliderState {
  uint64_t serial = 0;
  bool registered = false;
  bool queued = false;        // in the world's list of colliders to (re)place
  bool needsShape = true;     // shape must be (re)built
  bool inWorld = false;       // own collision object added to the world
  bool compoundChild = false;  // part of `body`'s compound shape
  bool moving = false;        // a static collider moved by its Transform: flagged kinematic
  bool trigger = false;       // built as a trigger
  Rigidbody* body = nullptr;  // attached body
  size_t listIndex = 0;       // its place in the world's list of registered colliders
  size_t queueIndex = 0;      // its place in the world's queue, while queued
  std::unique_ptr<btCollisionShape> shape;
  std::shared_ptr<void> keep;
  std::unique_ptr<btCollisionObject> object;
  btTransform localInBody = btTransform::getIdentity();  // pose relative to the body's object
  Vector3 scale{1, 1, 1};     // absolute world scale the shape was built with
  uint32_t version = 0;       // Transform::version() at the last sync
  int layer = 0;              // layer at the last sync
  uint64_t lastMoved = 0;     // step in which a moving static collider last moved
  uint32_t moveRound = 0;     // trigger round current when its pose or shape last changed
  // Triggers: this round's candidates from the broadphase, and the last answers (ranges in the
  // world's arrays, so a new trigger allocates nothing).
  uint32_t candidateRound = 0, memoRound = 0;
  uint32_t candidateBegin = 0, candidateCount = 0, memoBegin = 0, memoCount = 0;
  // Whether its own object and its body's object have components with an OnTriggerStay
  // handler, as of Component::componentsAddedEpoch() == stayEpoch.
  uint64_t stayEpoch = 0;
  // 0: no handler, 1: a handler, 2: not known yet.
  uint8_t stayOwn = 2, stayBody = 2;
  StayHandler ownHandler, bodyHandler;  // the objects' lone Stay handlers, when known
  // Triggers: last round's candidates and colliders found (ranges in the world's arrays), and
  // the world's structure count when it was last evaluated.
  uint32_t prevCandidateBegin = 0, prevCandidateCount = 0, foundBegin = 0, foundCount = 0;
  uint64_t triggerEpoch = 0;
  uint32_t reusedRound = 0;  // the trigger round that kept its whole answer
  Transform* watched = nullptr;  // the Transform it is listed on (see TransformWatch)
  int32_t partners = -1;  // the broadphase's pairs of its object (a list in the world's pool)
};

struct RigidbodyState {
  uint64_t serial = 0;
  bool registered = false;
  bool queued = false;
  bool inWorld = false;
  // Its places in the world's lists of registered bodies, queued bodies and requests (removal
  // leaves a hole there instead of searching).
  size_t listIndex = 0, queueIndex = 0, requestIndex = 0;
  int nonStaticIndex = -1;  // its place in Bullet's list of moving bodies, while there
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<Collider*> colliders;  // attached: compound children and satellites
  btVector3 com{0, 0, 0};            // centre of mass in the object's local (unscaled) space
  uint32_t version = 0;
  int layer = 0;
  // Field values as applied to Bullet.
  float mass = -1, drag = -1, angularDrag = -1;
  bool kinematic = false, gravity = true;
  int constraints = -1;
  bool dynamicInWorld = false;
  btVector3 unitInertia{1, 1, 1};    // inertia of the colliders for a mass of 1
  // Requests for the next step (forces are spread over it; velocity changes apply at its start).
  bool hasSetVelocity = false, hasSetAngular = false;
  btVector3 setVelocity{0, 0, 0}, setAngular{0, 0, 0};
  btVector3 force{0, 0, 0}, torque{0, 0, 0};
  btVector3 deltaV{0, 0, 0}, deltaW{0, 0, 0}, angularImpulse{0, 0, 0};
  bool hasMovePosition = false, hasMoveRotation = false;
  btVector3 movePosition{0, 0, 0};
  btQuaternion moveRotation = btQuaternion::getIdentity();
  bool moved = false;  // a kinematic move happened this step: write the pose back
  uint64_t lastMoved = 0;  // kinematic bodies: the step they last moved in (awake until then)
  uint32_t moveRound = 0;  // trigger round current when its pose or shape last changed
  bool requested = false;  // in the world's list of bodies with requests for the next step
  Transform* watched = nullptr;
  int32_t partners = -1;  // the broadphase's pairs of its body (a list in the world's pool)
};

// The registered bodies and colliders on one Transform: the world watches that Transform, so a
// step looks only at those whose pose may have changed. `layer` is the object's layer as of the
// last step (after a layer was written anywhere, a step compares them).
struct TransformWatch {
  Transform* transform = nullptr;
  GameObject* object = nullptr;
  std::vector<Rigidbody*> bodies;
  std::vector<Collider*> colliders;
  int layer = 0;
};

class PhysicsWorld {
 public:
  static PhysicsWorld& Get();

  // [SECTION] registration (from the components' enable/disable/destroy)
  void Add(Collider* c);
  // `silent`: no exit callbacks (the object is being torn down without its hooks).
  void Remove(Collider* c, bool silent);
  void Add(Rigidbody* b);
  void Remove(Rigidbody* b, bool silent);
  void ShapeChanged(Collider* c);
  // A body got a force, velocity or move request for the next step.
  void NoteRequest(Rigidbody* b);

  // [SECTION] step
  void Step(float dt);
  // Applies pending additions, removals and rebuilds (queries call it first).
  void Prepare();
  // Reads every Transform that changed into the world.
  void SyncFromTransforms();

  // [SECTION] queries
  // `blockMask` (layers sharing none with layerMask) and `blocked`: in the same cast, whether a
  // collider on blockMask lies nearer than hit 0.
  int Raycast(const btVector3& from, const btVector3& dir, float maxDistance, int layerMask, bool hitTriggers,
              RaycastHit* out, int capacity, const Collider* only = nullptr, int blockMask = 0,
              bool* blocked = nullptr);
  // `ignore`: colliders on this transform and below are not hit (a character's own parts);
  // `forwardOnly`: surfaces the shape already touches and moves away from are not hits.
  int Sweep(const btConvexShape& shape, const btTransform& from, const btVector3& dir, float maxDistance,
            int layerMask, bool hitTriggers, RaycastHit* out, const Transform* ignore = nullptr,
            bool forwardOnly = false);
  // Where `shape` at `at` has to go to stop overlapping non-trigger colliders of layerMask.
  btVector3 Depenetrate(const btConvexShape& shape, btVector3 at, int layerMask, const Transform* ignore);
  int Overlap(const btCollisionShape& shape, const btTransform& at, int layerMask, bool hitTriggers,
              Collider** out, int capacity);
  Bounds BoundsOf(const Collider* c) const;

  // [SECTION] settings
  void SetGravity(const btVector3& g);
  btVector3 gravity() const { return gravity_; }
  bool queriesHitTriggers = true;
  bool queriesHitBackfaces = false;
  uint32_t LayerMaskOf(int layer) const { return matrix_[layer & 31]; }
  void SetLayerCollision(int a, int b, bool collide);
  void ResetSettings();

  // [SECTION] state for rigid bodies
  // Body pose of the object's origin (not the centre of mass).
  btTransform ObjectPose(const Rigidbody* b) const;
  void Teleport(Rigidbody* b, const btTransform& objectPose);

  // An object with more broadphase pairs than this leaves the world through Bullet's own pass
  // over all pairs (one pass beats visiting that many own pairs); fewer are visited one by one.
  static inline int pairVisitLimit = 64;

  static ColliderState& StateOf(const Collider* c);
  static RigidbodyState& StateOf(const Rigidbody* b);
  static void FillSurface(const Collider* c, Vector3 localPoint, int part, int triangle, RaycastHit& hit);

  btDiscreteDynamicsWorld* world() { return world_.get(); }
  size_t colliderCount() const { return colliders_.size() - colliderHoles_; }
  size_t bodyCount() const { return bodies_.size() - bodyHoles_; }
  size_t triggerPairCount() const { return active_.size(); }
  // Trigger pairs tested geometrically in the last step (the others kept their answer).
  size_t triggerTestsLastStep() const { return triggerTests_; }
  // Stay callbacks sent to objects in the last step (objects known to have no handler are skipped).
  size_t staySendsLastStep() const { return staySends_; }
  // Triggers whose answer was kept whole in the last step (nothing near them changed).
  size_t triggersReusedLastStep() const { return triggersReused_; }

 private:
  enum : uint8_t { kTriggerA = 1, kTriggerB = 2, kQuietA = 4, kQuietB = 8 };
  struct Pair {
    Pair() {}  // left unset: the lists grow without writing what is written over at once
    Pair(uint64_t k, Collider* x, Collider* y, uint8_t f) : key(k), a(x), b(y), flags(f), stayStamp(0) {}
    uint64_t key;
    Collider* a;  // lower serial
    Collider* b;
    // kTriggerA/B: that side is a trigger. kQuietA/B: that side's objects have no Stay handler,
    // valid while stayStamp is the world's stayStamp_.
    uint8_t flags;
    uint32_t stayStamp;
  };
  enum class TriggerEvent { Enter, Stay, Exit };

  PhysicsWorld();
  void EnsureWorld();
  void CreateWorld(size_t bodies);
  void DestroyWorld();
  void DestroyWorldIfEmpty();
  void ApplyStructure();
  void PlaceCollider(Collider* c);
  void DetachCollider(Collider* c);
  void RebuildBody(Rigidbody* b);
  void SyncBodyFields(Rigidbody* b, bool force);
  void ApplyBodyRequests(Rigidbody* b);
  void UpdateStandalonePose(Collider* c);
  void WriteBack();
  void WriteBackBody(Rigidbody* b);
  void SyncSatellites();
  void SyncMoved();
  TransformWatch* WatchOf(const Transform* t);
  void SyncBodyPose(Rigidbody* b);
  void SyncColliderPose(Collider* c);
  void SyncLayers();
  void SyncAllFields();
  bool SyncShapeFields(Collider* c);
  void Watch(Transform* t, Rigidbody* b, Collider* c);
  void Unwatch(Rigidbody* b, Collider* c);
  void RebuildLists();
  void QueueCollider(Collider* c);
  void QueueBody(Rigidbody* b);
  Rigidbody* FindBody(const Collider* c) const;
  void RefreshProxies();
  btTransform ColliderWorldPose(const Collider* c) const;
  btTransform RelativePose(const Rigidbody* b, const Collider* c) const;
  Collider* ChildCollider(const btCollisionObject* o, int childIndex) const;

  void FindTriggerPairs();
  void ScanTriggerCandidates();
  void EvaluateTriggers(bool sameTriggers);
  void MergeFoundPairs(bool sameTriggers);
  void TestTrigger(Collider* t);
  void NoteMoved(Collider* c);
  void NoteMoved(Rigidbody* b);
  void Stamp(btCollisionObject* o) {
    o->setUserIndex3((o->getUserIndex3() & kFlagBits) | static_cast<int>((testRound_ & kStampMask) << kStampShift));
    if (movedObjects_.size() < kMovedListCap)
      movedObjects_.push_back(o);
    else
      movedOverflow_ = true;
  }
  // Moved since the last trigger round began.
  bool MovedSinceLastRound(const btCollisionObject* o) const {
    if (!roundMovedOverflow_) return std::find(roundMoved_.begin(), roundMoved_.end(), o) != roundMoved_.end();
    return ((static_cast<uint32_t>(o->getUserIndex3()) >> kStampShift) & kStampMask) == ((testRound_ - 1) & kStampMask);
  }
  bool TriggerUnchanged(Collider* t, bool samePairs) const;
  void ReuseTrigger(Collider* t);
  void DispatchTriggers();
  void FlushRemovedPairs();
  void Deliver(TriggerEvent e, const Pair& p);
  // Stay for the pair at next_[index] (both sides), skipping sides it knows to be quiet.
  void DeliverStayPair(size_t index);
  void DeliverStay(Collider* self, Collider* other, uint64_t epoch);
  // The object of `c`'s body when that is not `c`'s own object (it hears trigger events too).
  static GameObject* BodyObjectOf(const Collider* c);
  // Whether a component of `go` may still want OnTriggerStay (true when not all were reached).
  // `answer`: the caller needs the result (otherwise a lone handler is called without handles).
  // `handler`: where the object's lone Stay handler is remembered (Stay without an answer only).
  bool Send(GameObject* go, Collider* other, TriggerEvent e, bool answer = true, StayHandler* handler = nullptr);

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btOverlappingPairCache> pairCache_;  // the broadphase's (ours: see PairCache)
  std::shared_ptr<void> partnerLists_;  // each object's broadphase partners, kept across worlds
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<btOverlappingPairCallback> pairWatch_;  // tells when a pair came or went
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  size_t poolBodies_ = 0;  // bodies the contact and algorithm pools were sized for
  btVector3 gravity_{0, -9.81f, 0};
  uint32_t matrix_[32];
  btEmptyShape emptyShape_;
  bool matrixChanged_ = false;

  uint64_t nextSerial_ = 1;
  // Registered, in registration order. A removal leaves a hole (a scene's teardown removes its
  // colliders one by one); the list closes up before it is read, or once half of it is holes.
  std::vector<Collider*> colliders_;
  size_t colliderHoles_ = 0;
  void CloseColliderHoles();
  std::vector<Rigidbody*> bodies_;  // the same, with holes
  size_t bodyHoles_ = 0;
  void CloseBodyHoles();
  std::vector<Collider*> queuedColliders_;
  std::vector<Rigidbody*> queuedBodies_;
  bool stepping_ = false;
  uint64_t stepCount_ = 0;
  std::vector<Collider*> awakeMovers_;  // moving static colliders awake for this step

  // Change notification instead of reading every component each step: watched Transforms
  // (indices + 1 as their tags), bodies with requests, and the fields' write count.
  std::vector<TransformWatch> watches_;
  std::vector<Transform*> moved_;
  std::vector<Rigidbody*> requested_;
  uint64_t fieldWrites_ = 0;
  uint64_t layerWrites_ = 0;  // LayerField::writes() when the watched layers were last compared
  bool listsDirty_ = true;
  std::vector<Rigidbody*> kinematicBodies_;  // registered, kinematic as last applied
  std::vector<Collider*> meshColliders_;     // registered; their mesh can change under them
  std::vector<btRigidBody*> activeBodies_;   // bodies Bullet had awake at the end of the step
  std::vector<Rigidbody*> movedBodies_;      // moved by a request in this step
  std::vector<Rigidbody*> writtenBodies_;    // poses written back in this step

  // Trigger pairs whose Enter was delivered and whose Exit was not, sorted by key.
  std::vector<Pair> active_;
  // This round's pairs, sorted by key; kept until the next round, which starts from it when
  // some triggers keep their answer (only the re-tested triggers' pairs are sorted and merged).
  std::vector<Pair> found_;
  std::vector<Pair> fresh_, mergeScratch_;
  uint64_t foundEpoch_ = 0;
  uint32_t foundRound_ = 0;
  // The next active list, written by index while the callbacks run (a collider freed during
  // them is taken out of it at the end: `silentGone_`).
  std::vector<Pair> next_;
  std::vector<Collider*> silentGone_;
  bool dispatching_ = false;
  uint64_t colliderRemovals_ = 0;  // Remove(Collider*) calls, ever
  // Changes whenever a side's Stay answer may have (a component added, a collider placed).
  uint32_t stayStamp_ = 1;
  uint64_t stayAdded_ = 0, stayStructure_ = 0;
  std::vector<Collider*> triggerScratch_;
  std::vector<Collider*> roundTriggers_;  // triggers with candidates this round
  std::vector<const btCollisionObject*> triggerCandidates_;
  std::vector<std::pair<Collider*, const btCollisionObject*>> triggerPairScratch_;
  std::vector<TriggerMemo> memo_, memoNext_;  // last round's answers, this round's
  uint32_t testRound_ = 0;
  // The objects stamped as moved since the last round began (`roundMoved_`: as of this round's
  // start), unless more than kMovedListCap were: then each object's stamp is read instead.
  static constexpr size_t kMovedListCap = 16;
  std::vector<const btCollisionObject*> movedObjects_, roundMoved_;
  bool movedOverflow_ = false, roundMovedOverflow_ = true;
  size_t triggerTests_ = 0;
  // A trigger whose candidates are the same objects as last round, none of which (nor itself)
  // moved, and nothing of the world's structure changed (placement, layers, matrix), keeps its
  // answer without looking at its candidates.
  uint64_t structureEpoch_ = 1;
  std::vector<const btCollisionObject*> prevCandidates_;
  // The broadphase's pairs as of the last scan for trigger candidates: scanned again only after
  // a pair came or went, or the structure changed.
  bool pairsChanged_ = true;
  uint64_t scanEpoch_ = 0;
  uint32_t scanRound_ = 0;
  std::vector<Collider*> triggerFound_, triggerFoundNext_;
  size_t triggersReused_ = 0;
  size_t staySends_ = 0;
  std::vector<Ref<Component>> sendScratch_;
  int delivering_ = 0;
  bool removedDuringDelivery_ = false;
};

// Hot in every step (the trigger pass reads both sides of every pair): inline.
inline ColliderState& PhysicsWorld::StateOf(const Collider* c) { return *c->phys_; }
inline RigidbodyState& PhysicsWorld::StateOf(const Rigidbody* b) { return *b->phys_; }

}  // namespace eng
