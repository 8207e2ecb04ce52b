// Trigger volumes: enter, stay and exit once each on both sides, for bodies and for colliders
// whose body was removed, nothing for disabled colliders, an exit when the other side goes
// away inside, compounds reporting to the body's object, and a stable order.
#include "PhysicsTestSupport.h"

namespace phystest {
namespace {

class TriggerFixture : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    Physics::SetGravity({0, 0, 0});
    volume = Box("Volume", {0, 0, 0}, {2, 2, 2});
    volume->GetComponent<BoxCollider>()->isTrigger = true;
    volumeLog = volume->AddComponent<TriggerLog>();
  }

  // Moves `go` along x from -4 to +4 in steps of 0.5, one physics step each.
  static void SweepThrough(GameObject* go) {
    for (float x = -4; x <= 4.01f; x += 0.5f) {
      go->transform()->SetPosition({x, 0, 0});
      Steps(1);
    }
  }

  // Enter, then only Stays, then one Exit.
  static void ExpectOneVisit(const TriggerLog& log, const std::string& other, int minStays) {
    ASSERT_GE(log.events.size(), 2u);
    EXPECT_EQ(log.events.front(), "Enter:" + other);
    EXPECT_EQ(log.events.back(), "Exit:" + other);
    EXPECT_EQ(log.Count("Enter:" + other), 1);
    EXPECT_EQ(log.Count("Exit:" + other), 1);
    EXPECT_GE(log.Count("Stay:" + other), minStays);
    EXPECT_EQ(log.Count("Stay:" + other) + 2, static_cast<int>(log.events.size()));
  }

  GameObject* volume = nullptr;
  TriggerLog* volumeLog = nullptr;
};

TEST_F(TriggerFixture, BodyPassingThroughGetsEnterStayExitOnceOnBothSides) {
  Rigidbody* rb = BodyBox("Garbage", {-4, 0, 0});
  rb->isKinematic = true;
  auto* itemLog = rb->gameObject()->AddComponent<TriggerLog>();
  SweepThrough(rb->gameObject());
  ExpectOneVisit(*volumeLog, "Garbage", 4);
  ExpectOneVisit(*itemLog, "Volume", 4);
  EXPECT_EQ(volumeLog->events.size(), itemLog->events.size());
}

TEST_F(TriggerFixture, DynamicBodyFlyingThroughIsReported) {
  Rigidbody* rb = BodyBox("Thrown", {-4, 0, 0});
  rb->SetVelocity({10, 0, 0});
  Steps(60);
  ExpectOneVisit(*volumeLog, "Thrown", 1);
}

TEST_F(TriggerFixture, ColliderWhoseBodyWasRemovedStillEntersAndLeaves) {
  Rigidbody* rb = BodyBox("Trash", {-4, 0, 0});
  GameObject* trash = rb->gameObject();
  Steps(1);
  GameObject::Destroy(rb);  // at the end of this frame, like a flight starting
  Steps(1);
  EXPECT_FALSE(trash->GetComponent<Rigidbody>());
  SweepThrough(trash);
  ExpectOneVisit(*volumeLog, "Trash", 4);

  // And into a volume carried by a kinematic body (a held dustbin).
  GameObject* bin = GameObject::Create("Bin");
  bin->transform()->SetPosition({0, 10, 0});
  bin->AddComponent<Rigidbody>()->isKinematic = true;
  GameObject* mouth = Box("Mouth", {0, 10, 0}, {1, 1, 1});
  mouth->GetComponent<BoxCollider>()->isTrigger = true;
  mouth->transform()->SetParent(bin->transform(), true);
  auto* mouthLog = mouth->AddComponent<TriggerLog>();
  auto* binLog = bin->AddComponent<TriggerLog>();
  trash->transform()->SetPosition({0, 10, 0});
  Steps(2);
  EXPECT_EQ(mouthLog->Count("Enter:Trash"), 1);
  EXPECT_EQ(binLog->Count("Enter:Trash"), 1);  // the body's object hears it too
  EXPECT_EQ(mouthLog->Count("Stay:Trash"), 1);
}

TEST_F(TriggerFixture, DisabledColliderGetsNothingAndDisablingInsideEndsTheVisit) {
  GameObject* item = Box("Item", {-4, 0, 0});
  auto* col = item->GetComponent<BoxCollider>();
  col->SetEnabled(false);
  SweepThrough(item);
  EXPECT_TRUE(volumeLog->events.empty());

  col->SetEnabled(true);
  item->transform()->SetPosition({0, 0, 0});
  Steps(3);
  EXPECT_EQ(volumeLog->Count("Enter:Item"), 1);
  col->SetEnabled(false);
  EXPECT_EQ(volumeLog->Count("Exit:Item"), 1);  // at once
  Steps(3);
  EXPECT_EQ(volumeLog->Count("Exit:Item"), 1);
  EXPECT_EQ(volumeLog->Count("Enter:Item"), 1);

  // A disabled trigger reports nothing either.
  col->SetEnabled(true);
  volume->GetComponent<BoxCollider>()->SetEnabled(false);
  volumeLog->events.clear();
  Steps(3);
  EXPECT_TRUE(volumeLog->events.empty());
}

TEST_F(TriggerFixture, DeactivatedOrDestroyedInsideGivesOneExit) {
  GameObject* a = Box("A", {0, 0, 0});
  GameObject* b = Box("B", {0.5f, 0, 0});
  Steps(2);
  EXPECT_EQ(volumeLog->Count("Enter:A"), 1);
  EXPECT_EQ(volumeLog->Count("Enter:B"), 1);
  a->SetActive(false);
  GameObject::Destroy(b);
  Steps(1);
  Steps(3);
  EXPECT_EQ(volumeLog->Count("Exit:A"), 1);
  EXPECT_EQ(volumeLog->Count("Exit:B"), 1);
  // Back again: a new visit.
  a->SetActive(true);
  Steps(1);
  EXPECT_EQ(volumeLog->Count("Enter:A"), 2);
  // The trigger's own object going away: the other side hears the exit.
  auto* aLog = a->AddComponent<TriggerLog>();
  Steps(1);
  volume->SetActive(false);
  EXPECT_EQ(aLog->Count("Exit:Volume"), 1);
}

// Deactivates whatever enters, the way the dustbin counts trash.
struct Swallow : Component {
  int entered = 0;
  void OnTriggerEnter(Collider* other) override {
    ++entered;
    other->gameObject()->SetActive(false);
  }
};

TEST_F(TriggerFixture, DeactivatingTheOtherInsideTheEnterCallbackIsSafe) {
  auto* swallow = volume->AddComponent<Swallow>();
  GameObject* items[3];
  for (int i = 0; i < 3; ++i) items[i] = Box("Item" + std::to_string(i), {i * 0.3f, 0, 0});
  Steps(1);
  EXPECT_EQ(swallow->entered, 3);
  for (GameObject* g : items) EXPECT_FALSE(g->activeSelf());
  for (int i = 0; i < 3; ++i) {
    std::string n = "Item" + std::to_string(i);
    EXPECT_EQ(volumeLog->Count("Exit:" + n), volumeLog->Count("Enter:" + n));
  }
  Steps(3);
  EXPECT_EQ(swallow->entered, 3);
}

TEST_F(TriggerFixture, CallbacksComeInTheSameOrderEveryRunAndLayersFilterThem) {
  Box("First", {5, 0, 0});
  Box("Second", {5, 0, 0});
  Box("Third", {5, 0, 0}, {1, 1, 1}, 8);
  Physics::IgnoreLayerCollision(0, 8);
  for (const char* n : {"First", "Second", "Third"}) GameObject::Find(n)->transform()->SetPosition({0, 0, 0});
  Steps(1);
  std::vector<std::string> expected{"Enter:First", "Enter:Second"};
  EXPECT_EQ(volumeLog->events, expected);
}

TEST_F(TriggerFixture, ChildCollidersOfOneBodyEachReportOnce) {
  GameObject* cart = GameObject::Create("Cart");
  cart->transform()->SetPosition({-4, 0, 0});
  cart->AddComponent<Rigidbody>()->isKinematic = true;
  auto* cartLog = cart->AddComponent<TriggerLog>();
  GameObject* front = Box("Front", {-3.8f, 0, 0}, {0.2f, 0.2f, 0.2f});
  front->transform()->SetParent(cart->transform(), true);
  GameObject* back = Box("Back", {-4.2f, 0, 0}, {0.2f, 0.2f, 0.2f});
  back->transform()->SetParent(cart->transform(), true);
  cart->transform()->SetPosition({0, 0, 0});
  Steps(1);
  EXPECT_EQ(volumeLog->Count("Enter:Front"), 1);
  EXPECT_EQ(volumeLog->Count("Enter:Back"), 1);
  EXPECT_EQ(cartLog->Count("Enter:Volume"), 2);  // one per collider, on the body's object
  EXPECT_EQ(volumeLog->events.size(), 2u);
}

}  // namespace
}  // namespace phystest
