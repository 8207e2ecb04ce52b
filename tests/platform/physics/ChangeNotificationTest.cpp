// The world reads only what changed: Transforms report their moves, component fields count their
// writes, bodies list their requests, and Stay goes only to objects with a handler. These cases
// change one thing in a quiet world (everything asleep, nothing else moving or written) and
// check that it takes effect in exactly the next step, and that Stay delivery is unchanged for
// the objects that handle it.
#include <cmath>
#include <functional>

#include "PhysicsTestSupport.h"
#include "platform/physics/PhysicsWorld.h"

namespace phystest {
namespace {

struct StayCounter : Component {
  int stays = 0, enters = 0, exits = 0;
  void OnTriggerEnter(Collider*) override { ++enters; }
  void OnTriggerStay(Collider*) override { ++stays; }
  void OnTriggerExit(Collider*) override { ++exits; }
};

// Hears of entering only: it has no Stay handler.
struct EnterOnly : Component {
  int enters = 0;
  void OnTriggerEnter(Collider*) override { ++enters; }
};

class ChangeFixture : public PhysicsFixture {
 protected:
  void Fresh() {
    Engine::Shutdown();
    Physics::ResetSettings();
    SceneManager::CreateEmptyScene("Test");
    Floor();
  }

  // A 1 m crate on the floor at (x, 0.5, 0).
  static Rigidbody* Crate(const std::string& name, float x = 0, Transform* parent = nullptr) {
    GameObject* g = GameObject::Create(name);
    if (parent) g->transform()->SetParent(parent, false);
    g->transform()->SetPosition({x, 0.5f, 0});
    g->AddComponent<BoxCollider>();
    Rigidbody* rb = g->AddComponent<Rigidbody>();
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    return rb;
  }

  // Steps until `rb` sleeps (the whole world is asleep then), and two more.
  static void SettleAll(Rigidbody* rb) {
    for (int i = 0; i < 600 && !rb->IsSleeping(); ++i) Steps(1);
    EXPECT_TRUE(rb->IsSleeping()) << rb->gameObject()->name;
    Steps(2);
  }

  static Rigidbody* SleepingCrate(const std::string& name, float x = 0, Transform* parent = nullptr) {
    Rigidbody* rb = Crate(name, x, parent);
    SettleAll(rb);
    return rb;
  }

  static const btRigidBody* BulletBody(const Rigidbody* rb) { return PhysicsWorld::StateOf(rb).body.get(); }
};

TEST_F(ChangeFixture, EveryPoseOrFieldWrittenInAQuietWorldTakesEffectInTheNextStep) {
  struct Case {
    const char* name;
    bool immediate;  // takes effect at once (the rest wait for the step)
    // Builds what the case needs, changes one thing, and returns a check of the world that
    // holds only once the change was read.
    std::function<std::function<bool()>()> run;
  };
  auto near = [](float a, float b) { return std::fabs(a - b) < 0.02f; };
  const Case cases[] = {
      {"a body's position", false,
       [&] {
         Rigidbody* rb = SleepingCrate("Crate");
         rb->transform()->SetPosition({3, 0.5f, 0});
         return std::function<bool()>([=] { return near(rb->position().x, 3); });
       }},
      {"a body's parent moved twice", false,
       [&] {
         GameObject* holder = GameObject::Create("Holder");
         Rigidbody* rb = SleepingCrate("Crate", 0, holder->transform());
         holder->transform()->SetPosition({1, 0, 0});
         holder->transform()->SetPosition({3, 0, 0});
         return std::function<bool()>([=] { return near(rb->position().x, 3); });
       }},
      {"a body's rotation", false,
       [&] {
         Rigidbody* rb = SleepingCrate("Crate");
         rb->transform()->SetRotation(Quaternion::Euler(0, 40, 0));
         return std::function<bool()>(
             [=] { return Quaternion::Angle(rb->rotation(), Quaternion::Euler(0, 40, 0)) < 0.5f; });
       }},
      {"a static collider's scale", false,
       [&] {
         GameObject* post = Box("Post", {5, 0.5f, 0});
         SleepingCrate("Crate");
         post->transform()->SetLocalScale({1, 3, 1});
         auto* c = post->GetComponent<BoxCollider>();
         return std::function<bool()>([=] { return near(c->bounds().max().y, 2.0f); });
       }},
      {"isKinematic", false,
       [&] {
         Rigidbody* rb = SleepingCrate("Crate");
         rb->isKinematic = true;
         return std::function<bool()>([=] { return BulletBody(rb)->isKinematicObject(); });
       }},
      {"mass (an upward force of 80 N on 4 kg gains 0.2 m/s in a step, on 1 kg 1.4)", false,
       [&] {
         Rigidbody* rb = SleepingCrate("Crate");
         rb->mass = 4;
         rb->AddForce({0, 80, 0});
         return std::function<bool()>([=] { return rb->velocity().y > 0.1f && rb->velocity().y < 0.3f; });
       }},
      {"useGravity", false,
       [&] {
         Rigidbody* rb = SleepingCrate("Crate");
         rb->useGravity = false;
         return std::function<bool()>([=] { return BulletBody(rb)->getGravity().length() == 0; });
       }},
      {"drag", false,
       [&] {
         Rigidbody* rb = SleepingCrate("Crate");
         rb->drag = 5;
         return std::function<bool()>([=] { return BulletBody(rb)->getLinearDamping() > 0; });
       }},
      {"constraints", false,
       [&] {
         Rigidbody* rb = SleepingCrate("Crate");
         rb->constraints = RigidbodyConstraints::FreezeAll;
         return std::function<bool()>([=] { return BulletBody(rb)->getLinearFactor().y() == 0; });
       }},
      {"a body's layer", false,
       [&] {
         Rigidbody* rb = SleepingCrate("Crate");
         rb->gameObject()->layer = 9;
         return std::function<bool()>([=] { return BulletBody(rb)->getUserIndex2() == 9; });
       }},
      {"a collider's size", false,
       [&] {
         Rigidbody* rb = SleepingCrate("Crate");
         auto* c = rb->GetComponent<BoxCollider>();
         c->size = {3, 1, 1};
         return std::function<bool()>([=] { return near(c->bounds().max().x, 1.5f); });
       }},
      {"a collider's center", false,
       [&] {
         Rigidbody* rb = SleepingCrate("Crate");
         auto* c = rb->GetComponent<BoxCollider>();
         c->center = {0, 0, 2};
         return std::function<bool()>([=] { return near(c->bounds().center.z, 2.0f); });
       }},
      {"a sphere's radius", false,
       [&] {
         GameObject* g = GameObject::Create("Ball");
         g->transform()->SetPosition({-4, 0.5f, 0});
         auto* c = g->AddComponent<SphereCollider>();
         SleepingCrate("Crate");
         c->radius = 1;
         return std::function<bool()>([=] { return near(c->bounds().max().x, -3.0f); });
       }},
      {"a capsule's height", false,
       [&] {
         GameObject* g = GameObject::Create("Pole");
         g->transform()->SetPosition({-4, 1, 0});
         auto* c = g->AddComponent<CapsuleCollider>();
         SleepingCrate("Crate");
         c->height = 4;
         return std::function<bool()>([=] { return near(c->bounds().max().y, 3.0f); });
       }},
      {"isTrigger", false,
       [&] {
         Rigidbody* rb = SleepingCrate("Crate");
         auto* c = rb->GetComponent<BoxCollider>();
         c->isTrigger = true;
         return std::function<bool()>([=] { return PhysicsWorld::StateOf(c).trigger; });
       }},
      {"a collider disabled", true,
       [&] {
         GameObject* post = Box("Post", {5, 0.5f, 0});
         SleepingCrate("Crate");
         post->GetComponent<BoxCollider>()->SetEnabled(false);
         return std::function<bool()>([] { return !Physics::Raycast(Vector3{5, 5, 0}, Vector3{0, -1, 0}, 4.2f); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    std::function<bool()> applied = c.run();
    if (!c.immediate) EXPECT_FALSE(applied()) << "applied before the step";
    Steps(1);
    EXPECT_TRUE(applied());
  }
}

TEST_F(ChangeFixture, AMoveMadeInsideATriggerCallbackIsReadInTheNextStep) {
  Fresh();
  GameObject* volume = Box("Volume", {0, 1.2f, 0}, {2, 2, 2});
  volume->GetComponent<BoxCollider>()->isTrigger = true;
  auto* log = volume->AddComponent<TriggerLog>();
  Rigidbody* crate = SleepingCrate("Crate");
  ASSERT_EQ(log->Count("Enter:Crate"), 1);

  // A handler that carries the crate out when it next hears of it.
  struct Mover : Component {
    Transform* target = nullptr;
    bool done = false;
    void OnTriggerStay(Collider*) override {
      if (done) return;
      done = true;
      target->SetPosition({6, 0.5f, 0});
    }
  };
  auto* mover = volume->AddComponent<Mover>();
  mover->target = crate->transform();
  log->events.clear();
  Steps(1);  // the Stay moves it, after this step's read
  EXPECT_EQ(log->events, std::vector<std::string>{"Stay:Crate"});
  Steps(1);
  EXPECT_NEAR(crate->position().x, 6, 0.02f);
  EXPECT_EQ(log->events, (std::vector<std::string>{"Stay:Crate", "Exit:Crate"}));
}

TEST_F(ChangeFixture, StayReachesEveryHandlerEachStepAndNoOtherObject) {
  Fresh();
  GameObject* volume = Box("Volume", {0, 1.2f, 0}, {6, 2, 2});
  volume->GetComponent<BoxCollider>()->isTrigger = true;
  auto* volumeSide = volume->AddComponent<StayCounter>();

  // A crate with a handler, a crate without one, and a cart whose body object has the handler
  // while its collider sits on a child.
  Rigidbody* heard = Crate("Heard", -2);
  auto* heardSide = heard->gameObject()->AddComponent<StayCounter>();
  Rigidbody* silent = Crate("Silent", 0);
  auto* enterOnly = silent->gameObject()->AddComponent<EnterOnly>();
  GameObject* cart = GameObject::Create("Cart");
  cart->transform()->SetPosition({2, 0.5f, 0});
  GameObject* wheel = GameObject::Create("Wheel");
  wheel->transform()->SetParent(cart->transform(), false);
  wheel->AddComponent<BoxCollider>();
  auto* cartBody = cart->AddComponent<Rigidbody>();
  cartBody->constraints = RigidbodyConstraints::FreezeRotation;
  auto* cartSide = cart->AddComponent<StayCounter>();
  SettleAll(heard);
  SettleAll(silent);
  SettleAll(cartBody);
  EXPECT_EQ(heardSide->enters, 1);
  EXPECT_EQ(cartSide->enters, 1);

  const int before = volumeSide->stays, heardBefore = heardSide->stays, cartBefore = cartSide->stays;
  Steps(10);
  EXPECT_EQ(volumeSide->stays - before, 30);  // three visitors, one Stay each a step
  EXPECT_EQ(heardSide->stays - heardBefore, 10);
  EXPECT_EQ(cartSide->stays - cartBefore, 10);
  EXPECT_FALSE(enterOnly->wantsTriggerStay());
  EXPECT_EQ(enterOnly->enters, 1);
  // Per step: the volume's object three times, the heard crate's, the cart's body object; the
  // silent crate and the wheel's own object are not called once known to have no handler.
  EXPECT_EQ(PhysicsWorld::Get().staySendsLastStep(), 5u);
  EXPECT_EQ(PhysicsWorld::Get().triggersReusedLastStep(), 1u);  // nothing near the volume moved

  // A handler added to the silent crate hears from the next step on, every step.
  auto* late = silent->gameObject()->AddComponent<StayCounter>();
  Steps(5);
  EXPECT_EQ(late->stays, 5);
  EXPECT_EQ(late->enters, 0);
  EXPECT_EQ(PhysicsWorld::Get().staySendsLastStep(), 6u);

  // Leaving ends the Stays with one Exit on both sides, as before.
  silent->SetPosition({0, 0.5f, 5});
  Steps(1);
  EXPECT_EQ(PhysicsWorld::Get().triggersReusedLastStep(), 0u);
  EXPECT_EQ(late->exits, 1);
  EXPECT_EQ(volumeSide->exits, 1);
  Steps(3);
  EXPECT_EQ(late->stays, 5);
}

}  // namespace
}  // namespace phystest
