// Trigger pairs whose two sides rest keep their last answer; these cases change one side without
// the other moving in the usual way, and the events must come exactly when the overlap changes:
// a sleeper that starts moving, a trigger teleported or carried by a kinematic body, a sleeper
// disabled, destroyed or woken inside, a trigger switched off and on, layer and matrix changes,
// a collider moved inside a sleeping body, and a trigger resized.
#include <functional>

#include "PhysicsTestSupport.h"

namespace phystest {
namespace {

class TriggerRestFixture : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    Floor();
    // Spans y 0.2..2.2 and x, z -1..1: the lower part of a crate resting on the floor at the
    // origin is inside; the floor is not.
    volume = Box("Volume", {0, 1.2f, 0}, {2, 2, 2});
    volume->GetComponent<BoxCollider>()->isTrigger = true;
    log = volume->AddComponent<TriggerLog>();
  }

  // A 1 m crate resting on the floor at (x, z), asleep when this returns.
  Rigidbody* SleepingCrate(const std::string& name, float x, float z = 0) {
    Rigidbody* rb = BodyBox(name, {x, 0.5f, z});
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    for (int i = 0; i < 600 && !rb->IsSleeping(); ++i) Steps(1);
    EXPECT_TRUE(rb->IsSleeping());
    return rb;
  }

  // The events of the last `n` steps were only Stays of `other`, one a step.
  void ExpectOnlyStays(const std::string& other, int n) {
    log->events.clear();
    Steps(n);
    EXPECT_EQ(log->events, std::vector<std::string>(n, "Stay:" + other));
  }

  GameObject* volume = nullptr;
  GameObject* ball = nullptr;
  TriggerLog* log = nullptr;
};

TEST_F(TriggerRestFixture, ASleeperInsideStaysUntilItMovesOutAndWakingItInPlaceChangesNothing) {
  Rigidbody* crate = SleepingCrate("Crate", 0);
  EXPECT_EQ(log->Count("Enter:Crate"), 1);
  EXPECT_EQ(log->Count("Exit:Crate"), 0);
  ExpectOnlyStays("Crate", 10);

  crate->WakeUp();
  ExpectOnlyStays("Crate", 5);

  // Out along z at 30 m/s: clear of the volume (its edge at 1, the crate's half size 0.5) in a
  // few steps.
  log->events.clear();
  crate->SetVelocity({0, 0, 30});
  Steps(8);
  EXPECT_GT(crate->position().z, 2.0f);
  ASSERT_FALSE(log->events.empty());
  EXPECT_EQ(log->events.back(), "Exit:Crate");
  EXPECT_EQ(log->Count("Exit:Crate"), 1);
  EXPECT_EQ(log->Count("Enter:Crate"), 0);
  log->events.clear();
  Steps(5);
  EXPECT_TRUE(log->events.empty());
}

TEST_F(TriggerRestFixture, ATriggerTeleportedOrCarriedOntoASleeperFindsItAndLeavesIt) {
  Rigidbody* crate = SleepingCrate("Crate", 0);
  // Teleported away by its Transform, and back.
  volume->transform()->SetPosition({5, 1.2f, 0});
  Steps(1);
  EXPECT_EQ(log->Count("Exit:Crate"), 1);
  volume->transform()->SetPosition({0, 1.2f, 0});
  Steps(1);
  EXPECT_EQ(log->Count("Enter:Crate"), 2);
  EXPECT_TRUE(crate->IsSleeping());  // a volume passing over does not wake what it finds

  // A volume carried by a kinematic body (a scoop) moved over the crate and away again.
  GameObject* scoop = GameObject::Create("Scoop");
  scoop->transform()->SetPosition({6, 1, 6});
  auto* scoopBody = scoop->AddComponent<Rigidbody>();
  scoopBody->isKinematic = true;
  GameObject* mouth = Box("Mouth", {6, 1, 6}, {1, 1, 1});
  mouth->GetComponent<BoxCollider>()->isTrigger = true;
  mouth->transform()->SetParent(scoop->transform(), true);
  auto* mouthLog = mouth->AddComponent<TriggerLog>();
  Steps(2);
  EXPECT_EQ(mouthLog->Count("Enter:Crate"), 0);
  scoopBody->MovePosition({0, 1, 0});
  Steps(2);
  EXPECT_EQ(mouthLog->Count("Enter:Crate"), 1);
  EXPECT_EQ(mouthLog->Count("Exit:Crate"), 0);
  scoopBody->MovePosition({6, 1, 6});
  Steps(2);
  EXPECT_EQ(mouthLog->Count("Exit:Crate"), 1);
}

TEST_F(TriggerRestFixture, ASleeperDisabledOrDestroyedInsideLeavesOnceAndComesBackWithoutMoving) {
  Rigidbody* crate = SleepingCrate("Crate", 0);
  auto* col = crate->gameObject()->GetComponent<BoxCollider>();
  col->SetEnabled(false);
  EXPECT_EQ(log->Count("Exit:Crate"), 1);
  Steps(2);
  EXPECT_EQ(log->Count("Exit:Crate"), 1);
  col->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(log->Count("Enter:Crate"), 2);

  // The trigger switched off and on around a sleeper that never moved.
  auto* trigger = volume->GetComponent<BoxCollider>();
  trigger->SetEnabled(false);
  EXPECT_EQ(log->Count("Exit:Crate"), 2);
  Steps(2);
  trigger->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(log->Count("Enter:Crate"), 3);
  ExpectOnlyStays("Crate", 3);

  // A second sleeper inside, destroyed: one Exit, and the first one keeps staying.
  log->events.clear();
  Rigidbody* other = BodyBox("Other", {0.6f, 0.5f, 0.6f}, 1);
  other->constraints = RigidbodyConstraints::FreezeRotation;
  crate->gameObject()->transform()->SetPosition({-0.5f, 0.5f, -0.5f});
  Steps(150);
  EXPECT_EQ(log->Count("Enter:Other"), 1);
  GameObject::Destroy(other->gameObject());
  Steps(1);
  EXPECT_EQ(log->Count("Exit:Other"), 1);
  ExpectOnlyStays("Crate", 3);
}

TEST_F(TriggerRestFixture, LayerAndMatrixChangesAroundASleeperEndAndStartItsVisit) {
  Physics::IgnoreLayerCollision(0, 8);
  Rigidbody* crate = SleepingCrate("Crate", 0);
  GameObject* go = crate->gameObject();
  struct Case {
    const char* what;
    std::function<void()> off, on;
  };
  const Case cases[] = {
      {"the sleeper's layer", [&] { go->layer = 8; }, [&] { go->layer = 0; }},
      {"the trigger's layer", [&] { volume->layer = 8; }, [&] { volume->layer = 0; }},
      {"the layer matrix", [] { Physics::IgnoreLayerCollision(0, 0); },
       [] { Physics::IgnoreLayerCollision(0, 0, false); }},
  };
  int visits = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.off();
    Steps(1);
    EXPECT_EQ(log->Count("Exit:Crate"), visits);
    Steps(2);
    EXPECT_EQ(log->Count("Exit:Crate"), visits);
    EXPECT_EQ(log->Count("Enter:Crate"), visits);
    c.on();
    Steps(1);
    EXPECT_EQ(log->Count("Enter:Crate"), ++visits);
  }
}

TEST_F(TriggerRestFixture, AColliderMovedInsideASleepingBodyAndAResizedTriggerAreTestedAgain) {
  Rigidbody* crate = SleepingCrate("Crate", 0);
  // A lid on the crate, inside the volume, then moved up out of it while the crate rests.
  GameObject* lid = Box("Lid", {0, 1.1f, 0}, {0.4f, 0.2f, 0.4f});
  lid->transform()->SetParent(crate->transform(), true);
  Steps(2);
  EXPECT_EQ(log->Count("Enter:Lid"), 1);
  lid->transform()->SetLocalPosition({0, 3, 0});
  Steps(1);
  EXPECT_EQ(log->Count("Exit:Lid"), 1);
  EXPECT_EQ(log->Count("Exit:Crate"), 0);

  // A sleeper beside the volume (x 2.5..3.5), reached by growing the volume to x -4..4, then
  // left again when it shrinks back.
  SleepingCrate("Far", 3);
  EXPECT_EQ(log->Count("Enter:Far"), 0);
  auto* box = volume->GetComponent<BoxCollider>();
  box->size = {8, 2, 2};
  Steps(1);
  EXPECT_EQ(log->Count("Enter:Far"), 1);
  box->size = {2, 2, 2};
  Steps(1);
  EXPECT_EQ(log->Count("Exit:Far"), 1);
}

// A round volume and things near its box's corner: inside the box, outside the ball, so the
// broadphase keeps the pair and only the shape test tells. Each change below brings one side into
// the ball without the pair ever leaving the broadphase; the kept answer ("not touching") must not
// survive it.
TEST_F(TriggerRestFixture, EveryWayOfMovingOneSideNearARoundTriggerIsTestedAgain) {
  struct Case {
    const char* what;
    std::function<void()> setUp;   // builds "Thing" at (1.7, 0.5, 1.7), 1 m across
    std::function<void()> change;  // brings it to within about 1.3 m of the ball's centre
    int steps;
  };
  auto thing = [] { return GameObject::Find("Thing"); };
  auto sleeper = [this] { SleepingCrate("Thing", 1.7f, 1.7f); };
  const Case cases[] = {
      {"a sleeper teleported", sleeper, [&] { thing()->GetComponent<Rigidbody>()->SetPosition({1.3f, 0.5f, 1.3f}); }, 1},
      {"a sleeper pushed", sleeper, [&] { thing()->GetComponent<Rigidbody>()->SetVelocity({-4, 0, -4}); }, 30},
      {"a sleeper grown", sleeper, [&] { thing()->GetComponent<BoxCollider>()->size = {1.8f, 1, 1.8f}; }, 1},
      {"a static block moved by its Transform", [] { Box("Thing", {1.7f, 0.5f, 1.7f}); },
       [&] { thing()->transform()->SetPosition({1.3f, 0.5f, 1.3f}); }, 1},
      {"a collider moved inside a kinematic body",
       [] {
         GameObject* cart = GameObject::Create("Cart");
         cart->transform()->SetPosition({1.7f, 0.5f, 1.7f});
         cart->AddComponent<Rigidbody>()->isKinematic = true;
         Box("Thing", {1.7f, 0.5f, 1.7f})->transform()->SetParent(cart->transform(), true);
       },
       [&] { thing()->transform()->SetLocalPosition({-0.4f, 0, -0.4f}); }, 1},
      {"a kinematic body moved by its Transform",
       [] { BodyBox("Thing", {1.7f, 0.5f, 1.7f})->isKinematic = true; },
       [&] { thing()->transform()->SetPosition({1.3f, 0.5f, 1.3f}); }, 1},
      {"the trigger moved", sleeper, [this] { ball->transform()->SetPosition({0.4f, 1.6f, 0.4f}); }, 1},
      {"the trigger grown", sleeper, [this] { ball->GetComponent<SphereCollider>()->radius = 2; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    PhysicsFixture::SetUp();
    Floor();
    // Centre 1.6 m up, 1.5 m across: clear of the floor; "Thing" at (1.7, 0.5, 1.7) is inside its
    // box but 1.8 m from its centre.
    ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({0, 1.6f, 0});
    auto* sphere = ball->AddComponent<SphereCollider>();
    sphere->radius = 1.5f;
    sphere->isTrigger = true;
    log = ball->AddComponent<TriggerLog>();
    c.setUp();
    Steps(3);
    ASSERT_EQ(log->Count("Enter:Thing"), 0);
    c.change();
    Steps(c.steps);
    EXPECT_EQ(log->Count("Enter:Thing"), 1);
  }
}

}  // namespace
}  // namespace phystest
