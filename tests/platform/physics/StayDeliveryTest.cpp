// OnTriggerStay while the same visitors stay inside a volume: the world remembers which sides
// have no handler and which single component handles it, so these cases change the components
// between steps (added, removed, swapped, a handler that stops wanting the call, a collider moved
// under another body) and check that exactly the right components hear from the next step on, in
// the same order. Also a visitor moved in a step in which many other objects move.
#include "PhysicsTestSupport.h"

#include <functional>

#include "platform/physics/PhysicsWorld.h"

namespace phystest {
namespace {

// Writes "<label>:<other object>" into a log shared by every object.
struct Hear : Component {
  std::string label;
  std::vector<std::string>* log = nullptr;
  bool quit = false;  // calls the base hook after its first Stay: wants no more
  void OnTriggerStay(Collider* other) override {
    log->push_back(label + ":" + other->gameObject()->name);
    if (quit) Component::OnTriggerStay(other);
  }
};

struct Plain : Component {};

class StayDeliveryFixture : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    Physics::SetGravity({0, 0, 0});
  }

  Hear* AddHear(GameObject* g, const std::string& label, bool quit = false) {
    auto* h = g->AddComponent<Hear>();
    h->label = label;
    h->log = &log;
    h->quit = quit;
    return h;
  }

  // One step's log.
  std::vector<std::string> Step() {
    log.clear();
    Steps(1);
    return log;
  }

  std::vector<std::string> log;
};

TEST_F(StayDeliveryFixture, HandlersChangedBetweenStepsAreHeardExactlyFromTheNextStep) {
  using Log = std::vector<std::string>;
  struct World {
    GameObject *volume, *box, *cart, *otherCart, *wheel, *barrow;
    Hear* volumeHear;
    Plain* volumePlain;
  };
  struct Case {
    const char* what;
    std::function<void(World&)> change;
    Log first, second;  // the two steps after the change
  };
  const Log before = {"V.a:Box", "V.a:Wheel", "Cart.h:Volume", "V.a:Leg"};
  const Case cases[] = {
      {"nothing changed", [](World&) {}, before, before},
      {"a handler added to the quiet box", [&](World& w) { AddHear(w.box, "Box.h"); },
       {"V.a:Box", "Box.h:Volume", "V.a:Wheel", "Cart.h:Volume", "V.a:Leg"},
       {"V.a:Box", "Box.h:Volume", "V.a:Wheel", "Cart.h:Volume", "V.a:Leg"}},
      {"a handler added to the leg's quiet body object", [&](World& w) { AddHear(w.barrow, "Barrow.h"); },
       {"V.a:Box", "V.a:Wheel", "Cart.h:Volume", "V.a:Leg", "Barrow.h:Volume"},
       {"V.a:Box", "V.a:Wheel", "Cart.h:Volume", "V.a:Leg", "Barrow.h:Volume"}},
      {"the volume's only handler destroyed", [](World& w) { GameObject::DestroyImmediate(w.volumeHear); },
       {"Cart.h:Volume"}, {"Cart.h:Volume"}},
      {"another component of the volume destroyed", [](World& w) { GameObject::DestroyImmediate(w.volumePlain); },
       before, before},
      {"a second handler on the volume", [&](World& w) { AddHear(w.volume, "V.b"); },
       {"V.a:Box", "V.b:Box", "V.a:Wheel", "V.b:Wheel", "Cart.h:Volume", "V.a:Leg", "V.b:Leg"},
       {"V.a:Box", "V.b:Box", "V.a:Wheel", "V.b:Wheel", "Cart.h:Volume", "V.a:Leg", "V.b:Leg"}},
      {"the volume's handler swapped for another",
       [&](World& w) {
         GameObject::DestroyImmediate(w.volumeHear);
         AddHear(w.volume, "V.c");
       },
       {"V.c:Box", "V.c:Wheel", "Cart.h:Volume", "V.c:Leg"}, {"V.c:Box", "V.c:Wheel", "Cart.h:Volume", "V.c:Leg"}},
      {"the volume's handler swapped for one with another component gone",
       [&](World& w) {
         GameObject::DestroyImmediate(w.volumeHear);
         GameObject::DestroyImmediate(w.volumePlain);
         AddHear(w.volume, "V.c");
       },
       {"V.c:Box", "V.c:Wheel", "Cart.h:Volume", "V.c:Leg"}, {"V.c:Box", "V.c:Wheel", "Cart.h:Volume", "V.c:Leg"}},
      {"a new handler of the volume stops wanting Stay in its first call",
       [&](World& w) {
         GameObject::DestroyImmediate(w.volumeHear);
         AddHear(w.volume, "V.q", true);
       },
       {"V.q:Box", "Cart.h:Volume"}, {"Cart.h:Volume"}},
      {"the volume's handler stops wanting Stay", [](World& w) { w.volumeHear->quit = true; },
       {"V.a:Box", "Cart.h:Volume"}, {"Cart.h:Volume"}},
      {"the wheel moved under another body whose object has a handler",
       [](World& w) { w.wheel->transform()->SetParent(w.otherCart->transform(), true); },
       {"V.a:Box", "V.a:Wheel", "OtherCart.h:Volume", "V.a:Leg"},
       {"V.a:Box", "V.a:Wheel", "OtherCart.h:Volume", "V.a:Leg"}},
  };
  auto body = [](const char* name, Vector3 at) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPosition(at);
    g->AddComponent<Rigidbody>()->isKinematic = true;
    return g;
  };
  auto child = [](const char* name, GameObject* parent) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetParent(parent->transform(), false);
    g->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    return g;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    World w{};
    // Registered in this order: the pairs come as (Volume, Box), (Volume, Wheel), (Volume, Leg).
    w.volume = Box("Volume", {0, 0, 0}, {4, 4, 4});
    w.volume->GetComponent<BoxCollider>()->isTrigger = true;
    w.volumeHear = AddHear(w.volume, "V.a");
    w.volumePlain = w.volume->AddComponent<Plain>();
    w.box = Box("Box", {-1, 0, 0}, {0.5f, 0.5f, 0.5f});
    // Two carts with the same number of components, each with a handler of its own; a barrow
    // without one.
    w.cart = body("Cart", {1, 0, 0});
    AddHear(w.cart, "Cart.h");
    w.otherCart = body("OtherCart", {1, 0, 0.5f});
    AddHear(w.otherCart, "OtherCart.h");
    w.wheel = child("Wheel", w.cart);
    w.barrow = body("Barrow", {0, 0, 1.2f});
    child("Leg", w.barrow);
    Steps(3);  // entered, then two rounds of Stays: the world knows the quiet sides by now
    ASSERT_EQ(Step(), before);
    c.change(w);
    EXPECT_EQ(Step(), c.first);
    EXPECT_EQ(Step(), c.second);
  }
}

// A visitor in two volumes is destroyed at once by the first volume's callback: the second
// volume, later in the same delivery, hears no Enter or Stay of it, only the end of a visit it
// had begun.
TEST_F(StayDeliveryFixture, AVisitorDestroyedInOneVolumesCallbackGetsNothingMoreFromTheOther) {
  struct Destroyer : Component {
    bool whole = true;
    std::string on;
    void Go(const std::string& e, Collider* other) {
      if (e != on || other->gameObject()->name != "Item") return;
      if (whole)
        GameObject::DestroyImmediate(other->gameObject());
      else
        GameObject::DestroyImmediate(other);
    }
    void OnTriggerEnter(Collider* other) override { Go("Enter", other); }
    void OnTriggerStay(Collider* other) override { Go("Stay", other); }
  };
  struct Case {
    bool whole;
    const char* on;
    std::vector<std::string> second;  // what the second volume heard of the item in all
  };
  const Case cases[] = {
      {true, "Enter", {}},
      {false, "Enter", {}},
      {true, "Stay", {"Enter:Item", "Stay:Item", "Exit:Item"}},
      {false, "Stay", {"Enter:Item", "Stay:Item", "Exit:Item"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.whole ? "object" : "collider") + " destroyed in " + c.on);
    TearDown();
    SetUp();
    // Registered in this order: (First, Item) comes before (Second, Item).
    GameObject* first = Box("First", {0, 0, 0}, {2, 2, 2});
    first->GetComponent<BoxCollider>()->isTrigger = true;
    auto* d = first->AddComponent<Destroyer>();
    d->whole = c.whole;
    d->on = "none";
    // The volumes do not meet; the item at x 0.7..1.2 is in both.
    GameObject* second = Box("Second", {2.05f, 0, 0}, {2, 2, 2});
    second->GetComponent<BoxCollider>()->isTrigger = true;
    auto* heard = second->AddComponent<TriggerLog>();
    GameObject* item = Box("Item", {5, 0, 0}, {0.5f, 0.5f, 0.5f});
    Steps(1);
    item->transform()->SetPosition({0.95f, 0, 0});
    if (std::string(c.on) == "Enter") d->on = "Enter";
    Steps(2);  // entered both; in the second step each volume hears one Stay
    d->on = c.on;
    Steps(4);
    std::vector<std::string> ofItem;
    for (const auto& e : heard->events)
      if (e.size() > 5 && e.substr(e.size() - 5) == ":Item") ofItem.push_back(e);
    EXPECT_EQ(ofItem, c.second);
    EXPECT_EQ(PhysicsWorld::Get().triggerPairCount(), 0u);
  }
}

// The volume keeps its answer when none of its candidates moved; with many movers in one step
// the one that matters may be far down the list of moved objects.
TEST_F(StayDeliveryFixture, AVisitorMovedInAStepWithManyOtherMoversIsTestedAgain) {
  for (int movers : {0, 14, 15, 16, 40}) {
    SCOPED_TRACE(movers);
    TearDown();
    SetUp();
    // Round volume: "Thing" starts inside its box but outside the sphere, so the broadphase
    // pairs them throughout and only the shape test tells.
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({0, 1.6f, 0});
    auto* sphere = ball->AddComponent<SphereCollider>();
    sphere->radius = 1.5f;
    sphere->isTrigger = true;
    auto* seen = ball->AddComponent<TriggerLog>();
    GameObject* thing = Box("Thing", {1.2f, 0.5f, 1.2f}, {0.4f, 0.4f, 0.4f});
    std::vector<GameObject*> others;
    for (int i = 0; i < movers; ++i) others.push_back(Box("Mover", {10.0f + 2 * i, 0, 10}));
    Steps(3);
    ASSERT_EQ(seen->Count("Enter:Thing"), 0);
    // The others move first, so the visitor is the last object moved in the step.
    for (GameObject* o : others) o->transform()->SetPosition(o->transform()->position() + Vector3{0, 0, 1});
    thing->transform()->SetPosition({0.6f, 1.2f, 0.6f});
    Steps(1);
    EXPECT_EQ(seen->Count("Enter:Thing"), 1);
    // Back out to where it started: the visit ends.
    for (GameObject* o : others) o->transform()->SetPosition(o->transform()->position() + Vector3{0, 0, 1});
    thing->transform()->SetPosition({1.2f, 0.5f, 1.2f});
    Steps(1);
    EXPECT_EQ(seen->Count("Exit:Thing"), 1);
  }
}

}  // namespace
}  // namespace phystest
