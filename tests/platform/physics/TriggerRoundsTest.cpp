// Trigger rounds where some volumes keep their answer and others are tested again: the callbacks
// come in the same order as when every volume is tested, and none is lost or doubled. Also what a
// callback that destroys the other side at once leaves behind.
#include "PhysicsTestSupport.h"

#include <functional>

#include "platform/physics/PhysicsWorld.h"

namespace phystest {
namespace {

// Writes "<event>:<own object>:<other object>" into one log shared by every object.
struct SharedLog : Component {
  std::vector<std::string>* log = nullptr;
  void Note(const char* e, Collider* other) {
    log->push_back(std::string(e) + ":" + gameObject()->name + ":" + other->gameObject()->name);
  }
  void OnTriggerEnter(Collider* other) override { Note("Enter", other); }
  void OnTriggerStay(Collider* other) override { Note("Stay", other); }
  void OnTriggerExit(Collider* other) override { Note("Exit", other); }
};

class TriggerRoundsFixture : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    Physics::SetGravity({0, 0, 0});
  }

  GameObject* Volume(const std::string& name, Vector3 pos, Vector3 size) {
    GameObject* v = Box(name, pos, size);
    v->GetComponent<BoxCollider>()->isTrigger = true;
    v->AddComponent<SharedLog>()->log = &log;
    return v;
  }

  std::vector<std::string> log;
};

// Two overlapping volumes over static boxes, registered in the order C1, C2, V1, V2, C3, C4, so
// the pairs' order (by the lower registration number, then the higher) interleaves the volumes:
// (C1,V1) (C2,V1) (C2,V2) (V1,V2) (V1,C4) (V2,C3).
TEST_F(TriggerRoundsFixture, VolumesTestedAgainBesideKeptOnesKeepThePairOrderAndLoseNoPair) {
  GameObject* c1 = Box("C1", {-1, 0, 0}, {0.5f, 0.5f, 0.5f});
  GameObject* c2 = Box("C2", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  Volume("V1", {-0.5f, 0, 0}, {2.4f, 1, 1});  // x -1.7 .. 0.7
  Volume("V2", {0.9f, 0, 0}, {2, 1, 1});      // x -0.1 .. 1.9
  GameObject* c3 = Box("C3", {1.5f, 0, 0}, {0.5f, 0.5f, 0.5f});   // in V2 only
  GameObject* c4 = Box("C4", {-1.5f, 0, 0}, {0.5f, 0.5f, 0.5f});  // in V1 only
  Steps(3);
  const std::vector<std::string> stays = {"Stay:V1:C1", "Stay:V1:C2", "Stay:V2:C2", "Stay:V1:V2",
                                          "Stay:V2:V1", "Stay:V1:C4", "Stay:V2:C3"};

  struct Case {
    const char* what;
    std::function<void()> change;
    size_t reused;  // volumes that keep their answer in that step
  };
  const Case cases[] = {
      {"nothing moves", [] {}, 2},
      {"a box in V2 only moves a little (V2 tested again)", [&] { c3->transform()->SetPosition({1.45f, 0, 0}); }, 1},
      {"a box in V1 only moves a little (V1 tested again)", [&] { c4->transform()->SetPosition({-1.45f, 0, 0}); }, 1},
      {"the first box of V1 moves a little", [&] { c1->transform()->SetPosition({-1.05f, 0, 0}); }, 1},
      {"the box in both moves a little", [&] { c2->transform()->SetPosition({0.02f, 0, 0}); }, 0},
      {"everything moves back", [&] {
         c1->transform()->SetPosition({-1, 0, 0});
         c2->transform()->SetPosition({0, 0, 0});
         c3->transform()->SetPosition({1.5f, 0, 0});
         c4->transform()->SetPosition({-1.5f, 0, 0});
       }, 0},
      {"nothing moves again", [] {}, 2},
  };
  for (const Case& c : cases) {
    log.clear();
    c.change();
    Steps(1);
    EXPECT_EQ(log, stays) << c.what;
    EXPECT_EQ(PhysicsWorld::Get().triggersReusedLastStep(), c.reused) << c.what;
  }

  // Leaving: each Exit comes in its pair's place, once, while V1 keeps its answer.
  log.clear();
  c3->transform()->SetPosition({3, 0, 0});
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Stay:V1:C1", "Stay:V1:C2", "Stay:V2:C2", "Stay:V1:V2", "Stay:V2:V1",
                                           "Stay:V1:C4", "Exit:V2:C3"}));
  EXPECT_EQ(PhysicsWorld::Get().triggersReusedLastStep(), 1u);
  log.clear();
  c4->transform()->SetPosition({-3, 0, 0});
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Stay:V1:C1", "Stay:V1:C2", "Stay:V2:C2", "Stay:V1:V2", "Stay:V2:V1",
                                           "Exit:V1:C4"}));
  // Coming back: the Enter in its pair's place.
  log.clear();
  c3->transform()->SetPosition({1.5f, 0, 0});
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Stay:V1:C1", "Stay:V1:C2", "Stay:V2:C2", "Stay:V1:V2", "Stay:V2:V1",
                                           "Enter:V2:C3"}));
}

// A box nudged inside V2 only: V1 keeps its answer, which names V2; the pair of volumes goes on.
TEST_F(TriggerRoundsFixture, APairOfVolumesGoesOnWhileOnlyOneOfThemIsTestedAgain) {
  Volume("V1", {-0.5f, 0, 0}, {2.4f, 1, 1});
  Volume("V2", {0.9f, 0, 0}, {2, 1, 1});
  GameObject* c3 = Box("C3", {1.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
  Steps(2);
  for (int i = 0; i < 4; ++i) {
    log.clear();
    c3->transform()->SetPosition({1.5f + 0.05f * static_cast<float>(i % 2), 0, 0});
    Steps(1);
    EXPECT_EQ(log, (std::vector<std::string>{"Stay:V1:V2", "Stay:V2:V1", "Stay:V2:C3"})) << i;
  }
}

// Game code moves the other side to a layer the volume ignores from inside its Enter (after this
// step's layers were read): the next step ends the visit, and rays on that layer see it.
TEST_F(TriggerRoundsFixture, ALayerWrittenInsideACallbackTakesEffectInTheNextStep) {
  struct Relayer : Component {
    void OnTriggerEnter(Collider* other) override { other->gameObject()->layer = 8; }
  };
  Physics::IgnoreLayerCollision(0, 8);
  GameObject* volume = Volume("Volume", {0, 0, 0}, {2, 2, 2});
  volume->AddComponent<Relayer>();
  GameObject* item = Box("Item", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Enter:Volume:Item"}));
  EXPECT_EQ(item->layer, 8);
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Enter:Volume:Item", "Exit:Volume:Item"}));
  Steps(2);
  EXPECT_EQ(log.size(), 2u);
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast(Ray({0, 5, 0}, {0, -1, 0}), hit, 10, 1 << 8, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider ? hit.collider->gameObject() : nullptr, item);
  // Back to a layer the volume sees: a new visit from the next step on.
  item->layer = 0;
  Steps(1);
  EXPECT_EQ(log.back(), "Enter:Volume:Item");
}

// A mesh collider's mesh changes without any field of the collider being written: its filter's
// mesh is replaced, the mesh is edited, `sharedMesh` is set or cleared. Each takes effect in the
// next step (seen by a ray straight down onto it).
TEST_F(TriggerRoundsFixture, EveryWayOfChangingAMeshCollidersMeshTakesEffectInTheNextStep) {
  GameObject* g = GameObject::Create("Prop");
  auto* filter = g->AddComponent<MeshFilter>();
  filter->mesh = Mesh::Primitive("Plane");
  auto* collider = g->AddComponent<MeshCollider>();
  auto cube = std::make_shared<Mesh>(*Mesh::Primitive("Cube"));
  auto topY = [] {
    RaycastHit hit;
    if (!Physics::Raycast(Ray({0.1f, 5, 0.1f}, {0, -1, 0}), hit, 10)) return -100.0f;
    return hit.point.y;
  };
  Steps(1);
  EXPECT_NEAR(topY(), 0, 1e-3);
  struct Case {
    const char* what;
    std::function<void()> change;
    float top;
  };
  const Case cases[] = {
      {"the filter's mesh replaced", [&] { filter->mesh = cube; }, 0.5f},
      {"the mesh edited in place", [&] {
         for (auto& v : cube->vertices) v.y += 1;
         ++cube->version;
       }, 1.5f},
      {"sharedMesh set", [&] { collider->sharedMesh = Mesh::Primitive("Plane"); }, 0},
      {"sharedMesh cleared (the filter's again)", [&] { collider->sharedMesh = nullptr; }, 1.5f},
  };
  for (const Case& c : cases) {
    c.change();
    Steps(1);
    EXPECT_NEAR(topY(), c.top, 1e-3) << c.what;
  }
}

// Inside a callback the other side is destroyed at once (its object or just its collider): the
// second side of that delivery and the rest of the step must not use it, and the visit ends
// with one Exit to the side that is left.
TEST_F(TriggerRoundsFixture, DestroyingTheOtherSideAtOnceInsideACallbackEndsTheVisitOnce) {
  struct Destroyer : Component {
    bool whole = true;
    const char* on = "Enter";
    void Go(const char* e, Collider* other) {
      if (std::string(e) != on || !other || other->gameObject()->name != "Item") return;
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
    bool volumeFirst;  // the volume's side hears first (registered before the item)
  };
  const Case cases[] = {{true, "Enter", true}, {true, "Enter", false}, {false, "Enter", true}, {false, "Enter", false},
                        {true, "Stay", true},  {false, "Stay", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.whole ? "object" : "collider") + " destroyed in " + c.on +
                 (c.volumeFirst ? ", volume first" : ", item first"));
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
    log.clear();
    GameObject* item = nullptr;
    auto makeItem = [&] {
      item = Box("Item", {3, 0, 0}, {0.5f, 0.5f, 0.5f});
      item->AddComponent<SharedLog>()->log = &log;
      // A second collider on the item, so that a pair with it goes on being delivered after.
      GameObject* part = Box("Part", {3, 0, 0}, {0.4f, 0.4f, 0.4f});
      part->transform()->SetParent(item->transform(), true);
    };
    if (!c.volumeFirst) makeItem();
    GameObject* volume = Volume("Volume", {0, 0, 0}, {2, 2, 2});
    auto* d = volume->AddComponent<Destroyer>();
    d->whole = c.whole;
    d->on = c.on;
    if (c.volumeFirst) makeItem();
    Steps(1);
    EXPECT_TRUE(log.empty());
    item->transform()->SetPosition({0, 0, 0});
    Steps(6);
    // The volume heard the item's collider come and go exactly once, and nothing after.
    int enters = 0, exits = 0;
    for (const auto& e : log) {
      enters += e == "Enter:Volume:Item";
      exits += e == "Exit:Volume:Item";
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(PhysicsWorld::Get().triggerPairCount(), c.whole ? 0u : 1u);  // the part stays when only a collider goes
  }
}

// A volume destroys itself in its own callback: the visitor hears that visit end once, and a
// second volume the visitor is also in goes on as if nothing happened.
TEST_F(TriggerRoundsFixture, AVolumeDestroyedInItsOwnCallbackEndsItsVisitOnceAndNoOther) {
  struct SelfDestroyer : Component {
    const char* on = "Enter";
    void Go(const char* e, Collider* other) {
      if (std::string(e) == on && other->gameObject()->name == "Item") GameObject::DestroyImmediate(gameObject());
    }
    void OnTriggerEnter(Collider* other) override { Go("Enter", other); }
    void OnTriggerStay(Collider* other) override { Go("Stay", other); }
  };
  for (const char* on : {"Enter", "Stay"}) {
    SCOPED_TRACE(on);
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
    log.clear();
    GameObject* item = Box("Item", {3, 0, 0}, {0.5f, 0.5f, 0.5f});
    item->AddComponent<SharedLog>()->log = &log;
    Volume("Doomed", {0, 0, 0}, {2, 2, 2})->AddComponent<SelfDestroyer>()->on = on;
    Volume("Kept", {0.5f, 0, 0}, {2, 2, 2});
    Steps(1);
    item->transform()->SetPosition({0, 0, 0});
    Steps(5);
    int count[2][3] = {};  // [doomed, kept][enter, stay, exit] as the item heard them
    for (const auto& e : log)
      for (int v = 0; v < 2; ++v)
        for (int k = 0; k < 3; ++k)
          count[v][k] += e == std::string(k == 0 ? "Enter" : k == 1 ? "Stay" : "Exit") + ":Item:" + (v ? "Kept" : "Doomed");
    EXPECT_EQ(count[0][0], 1);
    EXPECT_EQ(count[0][2], 1);
    EXPECT_EQ(count[0][1], std::string(on) == "Stay" ? 1 : 0);
    EXPECT_EQ(count[1][0], 1);
    EXPECT_EQ(count[1][1], 4);  // five steps inside: an Enter, then a Stay each step
    EXPECT_EQ(count[1][2], 0);
    EXPECT_EQ(PhysicsWorld::Get().triggerPairCount(), 1u);
  }
}

}  // namespace
}  // namespace phystest
