// Bodies: falling and resting, forces against mass, gravity, kinematic following, removal of a
// body at run time, deactivation, compounds, scale and repeatability.
#include <cmath>

#include "PhysicsTestSupport.h"
#include "platform/core/Ray.h"

namespace phystest {
namespace {

// The floor's centre is at y = -0.5 and it is 1 high, so its top is y = 0 and a unit box rests
// with its centre at 0.5.
TEST_F(PhysicsFixture, BodyFallsAndComesToRestOnTheFloor) {
  Floor();
  Rigidbody* rb = BodyBox("Crate", {0, 5, 0});
  // Ten steps of 0.02 s bring the speed to about 9.81 * 0.2 = 1.96 downward, well past the bound
  // of 1.
  Steps(10);
  EXPECT_LT(rb->transform()->position().y, 5.0f);
  EXPECT_LT(rb->velocity().y, -1.0f);
  Steps(240);
  EXPECT_NEAR(rb->transform()->position().y, 0.5f, 0.03f);
  EXPECT_NEAR(rb->velocity().Magnitude(), 0.0f, 0.05f);
  EXPECT_NEAR(rb->transform()->position().x, 0.0f, 1e-3f);
}

struct ForceCase {
  ForceMode mode;
  float mass;
  float expectedSpeed;  // after one step of 0.02 s for a push of 200 (Force) or 10 (others)
};

TEST_F(PhysicsFixture, SameForceMovesAHeavierBodyLess) {
  // Force is scaled by the step and divided by mass (200 * 0.02 / 4 = 1), Acceleration only by the
  // step, Impulse only divided by mass (10 / 5 = 2), and VelocityChange by neither.
  const ForceCase cases[] = {
      {ForceMode::Force, 1, 200 * 0.02f},
      {ForceMode::Force, 4, 200 * 0.02f / 4},
      {ForceMode::Acceleration, 4, 10 * 0.02f},
      {ForceMode::Impulse, 1, 10},
      {ForceMode::Impulse, 5, 2},
      {ForceMode::VelocityChange, 5, 10},
  };
  Physics::SetGravity({0, 0, 0});
  std::vector<Rigidbody*> bodies;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Unit boxes 3 apart along x and pushed along z cannot touch, so each speed comes from its own
    // push alone.
    Rigidbody* rb = BodyBox("B" + std::to_string(i), {static_cast<float>(i) * 3, 0, 0}, cases[i].mass);
    rb->angularDrag = 0;
    bodies.push_back(rb);
  }
  for (size_t i = 0; i < std::size(cases); ++i)
    bodies[i]->AddForce({0, 0, cases[i].mode == ForceMode::Force ? 200.0f : 10.0f}, cases[i].mode);
  Steps(1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_NEAR(bodies[i]->velocity().z, cases[i].expectedSpeed, 1e-3f);
  }
  // Forces act for one step only; the throw keeps its speed afterwards.
  Steps(5);
  EXPECT_NEAR(bodies[0]->velocity().z, 4.0f, 1e-3f);
  // Speeds of 4 and 1 over the same time give distances in the ratio 4 to 1; 3.9 leaves room for
  // rounding.
  EXPECT_GT(bodies[0]->transform()->position().z, bodies[1]->transform()->position().z * 3.9f);
}

TEST_F(PhysicsFixture, GravityOffKeepsABodyWhereItIs) {
  Rigidbody* still = BodyBox("Still", {0, 3, 0});
  still->useGravity = false;
  Rigidbody* falling = BodyBox("Falling", {5, 3, 0});
  Steps(50);
  // Compared exactly: with no gravity and no contact the pose must not drift at all. There is no
  // floor, so the other box drops about 5 m in this one second.
  EXPECT_EQ(still->transform()->position(), (Vector3{0, 3, 0}));
  EXPECT_LT(falling->transform()->position().y, 0.0f);
  // Switching gravity off in flight stops the acceleration (the speed stays).
  float vy = falling->velocity().y;
  falling->useGravity = false;
  Steps(10);
  EXPECT_NEAR(falling->velocity().y, vy, 1e-3f);
}

TEST_F(PhysicsFixture, KinematicBodyFollowsItsMovingParentAndPushesWhatIsInItsWay) {
  GameObject* carrier = GameObject::Create("Carrier");
  Rigidbody* held = BodyBox("Held", {0, 1, 0});
  held->isKinematic = true;
  held->transform()->SetParent(carrier->transform(), true);
  Steps(5);
  EXPECT_EQ(held->transform()->position(), (Vector3{0, 1, 0}));  // kinematic: no fall
  for (int i = 1; i <= 20; ++i) {
    // One step per move lets the body follow each change of its parent: 20 moves of 0.25 end at x
    // = 5.
    carrier->transform()->SetPosition({i * 0.25f, 0, 0});
    Steps(1);
  }
  EXPECT_NEAR(held->position().x, 5.0f, 1e-4f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({5, 1, -5}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.rigidbody.Get(), held);

  // MovePosition sweeps: a free box in the way is pushed along.
  Physics::SetGravity({0, 0, 0});
  // Starts with a gap of 1 between the faces (5.5 to 6.5). When the held box stops at x = 9 its
  // front face is at 9.5, so a box pushed clear of it has its centre near 10 or beyond.
  Rigidbody* box = BodyBox("Loose", {7, 1, 0});
  for (int i = 1; i <= 20; ++i) {
    held->MovePosition({5 + i * 0.2f, 1, 0});
    Steps(1);
  }
  EXPECT_NEAR(held->transform()->position().x, 9.0f, 1e-3f);
  EXPECT_GT(box->transform()->position().x, 9.5f);
}

TEST_F(PhysicsFixture, BodiesOnAStillKinematicOrMovedStaticColliderSleepAndWakeWhenItMoves) {
  Rigidbody* lift = BodyBox("Lift", {0, 0, 0}, 1);
  lift->isKinematic = true;
  lift->transform()->SetLocalScale({4, 0.2f, 4});
  GameObject* shelf = Box("Shelf", {10, 0, 0}, {4, 0.2f, 4});
  // The shelf's top is now at 0.5 + 0.1 = 0.6 and the lift's at 0.1, so the boxes below are made
  // already resting, at 1.1 and 0.6.
  shelf->transform()->SetPosition({10, 0.5f, 0});  // moved once after it was made
  Rigidbody* a = BodyBox("OnLift", {0, 0.6f, 0});
  Rigidbody* b = BodyBox("OnShelf", {10, 1.1f, 0});
  Steps(200);
  EXPECT_TRUE(a->IsSleeping());
  EXPECT_TRUE(b->IsSleeping());
  // Both supports rise 25 * 0.04 = 1 in half a second. The sleep checks come straight after the
  // last move, before the boxes have time to settle again.
  for (int i = 1; i <= 25; ++i) {
    lift->MovePosition({0, i * 0.04f, 0});
    shelf->transform()->SetPosition({10, 0.5f + i * 0.04f, 0});
    Steps(1);
  }
  EXPECT_FALSE(a->IsSleeping());
  EXPECT_FALSE(b->IsSleeping());
  // The lift's box goes from 0.6 to 1.6. The shelf's box would rest at 2.1, so the bound of 1.8
  // below allows it 0.3 of lag.
  EXPECT_NEAR(a->transform()->position().y, 1.6f, 0.05f);  // carried up
  // A moved static collider teleports (no velocity): it pushes out of itself, lagging a little.
  EXPECT_GT(b->transform()->position().y, 1.8f);
}

TEST_F(PhysicsFixture, RemovedBodyLeavesItsColliderAsAStaticOneMovedByItsTransform) {
  Rigidbody* rb = BodyBox("Trash", {0, 3, 0});
  // Taken before the body is destroyed, because rb must not be used afterwards; only the component
  // goes, the object and its collider stay.
  GameObject* trash = rb->gameObject();
  Steps(1);
  GameObject::DestroyImmediate(rb);
  Steps(30);
  // The single step taken with the body still attached drops it only about 0.004, which the
  // tolerance covers.
  EXPECT_NEAR(trash->transform()->position().y, 3.0f, 0.01f);  // no longer falls
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({trash->transform()->position().x, 3, -5}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.collider->gameObject(), trash);
  EXPECT_FALSE(hit.rigidbody);
  // Without a body the hit reports the collider's own transform; with one it reports the body's,
  // as the compound test below checks.
  EXPECT_EQ(hit.transform.Get(), trash->transform());

  trash->transform()->SetPosition({4, 3, 0});
  Steps(1);
  ASSERT_TRUE(Physics::Raycast(Ray({4, 3, -5}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.collider->gameObject(), trash);
  EXPECT_FALSE(Physics::Raycast(Ray({0, 3, -5}, {0, 0, 1}), hit));
}

TEST_F(PhysicsFixture, DeactivatedObjectStopsCollidingAndComesBackWhenActivated) {
  GameObject* shelf = Box("Shelf", {0, 1, 0}, {4, 0.2f, 4});
  Rigidbody* rb = BodyBox("Crate", {0, 1.6f, 0});
  Steps(60);
  EXPECT_NEAR(rb->transform()->position().y, 1.6f, 0.03f);
  shelf->SetActive(false);
  Steps(30);
  EXPECT_LT(rb->transform()->position().y, 1.0f);
  RaycastHit hit;
  // At x = z = 1.5 the ray is over the shelf, which reaches 2, but clear of the crate, which
  // reaches 0.5, so it answers for the shelf alone.
  EXPECT_FALSE(Physics::Raycast(Ray({1.5f, 5, 1.5f}, {0, -1, 0}), hit, 10));

  // A deactivated body neither falls nor is hit; active again, it goes on from where it was.
  rb->gameObject()->SetActive(false);
  Vector3 at = rb->transform()->position();
  Steps(20);
  EXPECT_EQ(rb->transform()->position(), at);
  EXPECT_FALSE(Physics::Raycast(Ray({at.x, at.y, -5}, {0, 0, 1}), hit));
  shelf->SetActive(true);
  rb->gameObject()->SetActive(true);
  // No step runs between activation and these two casts, so a reactivated collider must be back in
  // queries at once.
  EXPECT_TRUE(Physics::Raycast(Ray({at.x, at.y, -5}, {0, 0, 1}), hit));
  EXPECT_TRUE(Physics::Raycast(Ray({1.5f, 5, 1.5f}, {0, -1, 0}), hit, 10));
}

TEST_F(PhysicsFixture, ChildCollidersMoveWithTheirBodyAsOneCompound) {
  Floor();
  GameObject* root = GameObject::Create("Table");
  root->transform()->SetPosition({0, 4, 0});
  auto* rb = root->AddComponent<Rigidbody>();
  GameObject* top = Box("Top", {0, 4, 0}, {2, 0.2f, 2});
  top->transform()->SetParent(root->transform(), true);
  // Keeping the world pose when parented, the leg spans y from 3 to 4 under one corner. The ray at
  // y = 3.5 passes below the top, whose underside is at 3.9, and can meet only the leg.
  GameObject* leg = Box("Leg", {0.9f, 3.5f, 0.9f}, {0.2f, 1, 0.2f});
  leg->transform()->SetParent(root->transform(), true);
  Steps(1);
  EXPECT_EQ(top->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0.9f, 3.5f, -5}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.collider->gameObject(), leg);
  EXPECT_EQ(hit.rigidbody.Get(), rb);
  EXPECT_EQ(hit.transform.Get(), root->transform());
  Steps(200);
  // Resting on the leg's bottom end, tilted: the top is lower than where it started but above the floor.
  EXPECT_LT(top->transform()->position().y, 3.0f);
  EXPECT_GT(top->transform()->position().y, 0.05f);
}

TEST_F(PhysicsFixture, ObjectScaleAppliesToColliderSizes) {
  GameObject* big = Box("Big", {0, 0, 10});
  big->transform()->SetLocalScale({3, 3, 3});
  GameObject* ball = GameObject::Create("Ball");
  ball->transform()->SetPosition({10, 0, 10});
  ball->transform()->SetLocalScale({1, 4, 1});
  ball->AddComponent<SphereCollider>()->radius = 0.5f;  // the largest axis: radius 2
  GameObject* pill = GameObject::Create("Pill");
  pill->transform()->SetPosition({20, 0, 10});
  auto* cap = pill->AddComponent<CapsuleCollider>();
  cap->direction = 2;  // along z: height 2 end to end
  RaycastHit hit;
  // Cast before any step, so new colliders must already use their object's scale: the box's half
  // size is 1.5, giving 10 - 1.5 = 8.5. The ball is stretched along y only, yet its radius is 2
  // along z too, giving 8.
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
  EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
  ASSERT_TRUE(Physics::Raycast(Ray({10, 0, 0}, {0, 0, 1}), hit));
  EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
  ASSERT_TRUE(Physics::Raycast(Ray({20, 0, 0}, {0, 0, 1}), hit));
  EXPECT_NEAR(hit.distance, 9.0f, 0.02f);
  // Rescaling at run time rebuilds the shape at the next step.
  big->transform()->SetLocalScale({1, 1, 1});
  Steps(1);
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

TEST_F(PhysicsFixture, KinematicSwitchAndConstraintsTakeEffectAtTheNextStep) {
  Rigidbody* rb = BodyBox("Bin", {0, 5, 0});
  rb->isKinematic = true;
  Steps(20);
  EXPECT_EQ(rb->transform()->position().y, 5.0f);
  rb->isKinematic = false;
  // Twenty steps of free fall cover about 0.8, from 5 to roughly 4.2.
  Steps(20);
  EXPECT_LT(rb->transform()->position().y, 4.5f);

  Rigidbody* pinned = BodyBox("Pinned", {5, 5, 0});
  pinned->constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
  // The force acts for one step and leaves a speed of 100 * 0.02 = 2, which over 0.4 s carries the
  // box about 0.8 along the unfrozen x axis.
  pinned->AddForce({100, 0, 0});
  Steps(20);
  EXPECT_NEAR(pinned->transform()->position().y, 5.0f, 1e-4f);
  EXPECT_GT(pinned->transform()->position().x, 5.5f);
}

TEST_F(PhysicsFixture, CarryBySettingVelocityReachesTheTargetPoint) {
  // The carry of a held object: velocity toward a point with a gain of 10 per second.
  Physics::SetGravity({0, 0, 0});
  Rigidbody* rb = BodyBox("Held", {0, 1, 0});
  Vector3 target{0, 1, 1};
  rb->SetVelocity((target - rb->position()) * 10);
  // Read back without a step: a velocity that was set shows at once.
  EXPECT_NEAR(rb->velocity().z, 10.0f, 1e-4f);
  for (int i = 0; i < 50; ++i) {
    // Each step closes 10 * 0.02 = 20% of the gap, so it shrinks by a factor of 0.8 without
    // overshooting. A gain above 50 would overshoot at this step length.
    rb->SetVelocity((target - rb->position()) * 10);
    rb->SetAngularVelocity({});
    Steps(1);
  }
  EXPECT_NEAR(rb->transform()->position().z, 1.0f, 0.01f);
}

// Runs a small pile for two seconds and hashes every pose.
uint64_t RunPile() {
  // Drops the current scene, including the one from SetUp or an earlier run, so each run starts
  // from an empty one. Pointers to objects made before the call must not be used after it.
  Engine::Shutdown();
  SceneManager::CreateEmptyScene("Pile");
  GameObject* floor = GameObject::Create("Floor");
  floor->transform()->SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {20, 1, 20};
  std::vector<Transform*> ts;
  for (int i = 0; i < 12; ++i) {
    GameObject* g = GameObject::Create("Box" + std::to_string(i));
    // Small sideways offsets and differing angles make the boxes hit and tumble, so the result
    // depends on contact solving and not on free fall alone.
    g->transform()->SetPosition({(i % 3) * 0.3f, 1.0f + i * 1.1f, (i % 2) * 0.2f});
    g->transform()->SetEulerAngles({i * 7.0f, i * 11.0f, 0});
    g->AddComponent<BoxCollider>();
    g->AddComponent<Rigidbody>();
    ts.push_back(g->transform());
  }
  for (int i = 0; i < 100; ++i) Engine::Step(Time::fixedDeltaTime);
  uint64_t h = 1469598103934665603ull;
  for (Transform* t : ts) {
    Vector3 p = t->position();
    Quaternion q = t->rotation();
    // The raw bytes are hashed in creation order with no tolerance, so a change in the last bit of
    // any pose alters the result. Seven floats in an array leave no padding bytes to disturb it.
    float v[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
    const unsigned char* b = reinterpret_cast<const unsigned char*>(v);
    for (size_t k = 0; k < sizeof v; ++k) h = (h ^ b[k]) * 1099511628211ull;
  }
  return h;
}

TEST_F(PhysicsFixture, TheSameSceneStepsTheSameWayTwice) {
  uint64_t a = RunPile();
  uint64_t b = RunPile();
  // The two runs are compared with each other and not with a stored value, so a change to the
  // solver does not break this test as long as it stays repeatable.
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace phystest
