// Falling asleep and waking: bodies at rest sleep within a few seconds even beside a body that
// never rests (the player turning on the spot) whose bounding box reaches them, and a sleeper
// wakes when it is walked into, hit, or loses what holds it up.
#include <functional>

#include "PhysicsTestSupport.h"

namespace phystest {
namespace {

class SleepFixture : public PhysicsFixture {
 protected:
  // A player-like body: a 0.3 m capsule, 1.8 m tall, upright, standing on the floor at (x, z).
  static Rigidbody* Walker(Vector3 feet) {
    GameObject* g = GameObject::Create("Walker");
    g->transform()->SetPosition(feet);
    auto* cap = g->AddComponent<CapsuleCollider>();
    cap->center = {0, 0.9f, 0};
    cap->radius = 0.3f;
    cap->height = 1.8f;
    auto* rb = g->AddComponent<Rigidbody>();
    rb->mass = 70;
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    return rb;
  }

  // A body whose collider is the hull of a cube mesh (a prop with a convex mesh collider).
  static Rigidbody* Hull(const std::string& name, Vector3 pos, float size) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPosition(pos);
    g->transform()->SetLocalScale({size, size, size});
    g->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Cube");
    g->AddComponent<MeshCollider>()->convex = true;
    return g->AddComponent<Rigidbody>();
  }

  // Steps until every body in `bodies` sleeps, at most `seconds`; the seconds it took, or -1.
  static float SecondsUntilAsleep(const std::vector<Rigidbody*>& bodies, float seconds,
                                  const std::function<void(int)>& eachStep = {}) {
    const int steps = static_cast<int>(seconds / Time::fixedDeltaTime);
    for (int i = 0; i < steps; ++i) {
      if (eachStep) eachStep(i);
      Steps(1);
      bool all = true;
      for (Rigidbody* b : bodies) all = all && b->IsSleeping();
      if (all) return static_cast<float>(i + 1) * Time::fixedDeltaTime;
    }
    return -1;
  }

  static Rigidbody* SleepingBox(const std::string& name, Vector3 pos, float size = 0.4f) {
    Rigidbody* rb = BodyBox(name, pos);
    rb->transform()->SetLocalScale({size, size, size});
    EXPECT_GT(SecondsUntilAsleep({rb}, 5), 0) << name << " never fell asleep";
    return rb;
  }
};

TEST_F(SleepFixture, RestingStackAndPropsSleepBesideABodyThatNeverRests) {
  Floor();
  // Corner to corner with the walker: the boxes overlap, the shapes are 12 cm or more apart.
  Rigidbody* walker = Walker({0, 0, 0});
  std::vector<Rigidbody*> rest;
  for (int i = 0; i < 3; ++i) {
    Rigidbody* b = BodyBox("Stack" + std::to_string(i), {0.5f, 0.2f + 0.4f * static_cast<float>(i), 0.5f});
    b->transform()->SetLocalScale({0.4f, 0.4f, 0.4f});
    rest.push_back(b);
  }
  rest.push_back(Hull("Hull", {-0.5f, 0.2f, 0.5f}, 0.4f));
  Rigidbody* chair = BodyBox("Chair", {0.5f, 0.25f, -0.5f});
  chair->transform()->SetLocalScale({0.4f, 0.5f, 0.4f});
  rest.push_back(chair);
  // A second row a hand apart from each other (boxes overlapping, shapes not touching).
  for (int i = 0; i < 3; ++i) {
    Rigidbody* b = BodyBox("Row" + std::to_string(i), {3 + 0.42f * static_cast<float>(i), 0.2f, 0});
    b->transform()->SetLocalScale({0.4f, 0.4f, 0.4f});
    rest.push_back(b);
  }
  // The walker turns on the spot every step, as a player looking about does.
  float yaw = 0;
  auto turn = [&](int) {
    yaw += 3;
    walker->SetRotation(Quaternion::Euler(0, yaw, 0));
  };
  float took = SecondsUntilAsleep(rest, 4, turn);
  EXPECT_GT(took, 1.9f);  // nothing sleeps before it has rested for the sleep delay
  EXPECT_GT(took, 0) << "the props never slept beside the turning walker";
  EXPECT_FALSE(walker->IsSleeping());
  // And they stay asleep while it goes on turning.
  for (int i = 0; i < 250; ++i) {
    turn(i);
    Steps(1);
  }
  for (Rigidbody* b : rest) EXPECT_TRUE(b->IsSleeping()) << b->gameObject()->name;
  EXPECT_NEAR(rest[2]->transform()->position().y, 1.0f, 0.03f);  // the stack still stands
}

TEST_F(SleepFixture, AnIdleWalkerSleepsAndWhatItTouchesToo) {
  Floor();
  Rigidbody* walker = Walker({0, 0, 0});
  Rigidbody* crate = BodyBox("Crate", {0.5f, 0.2f, 0});  // against the walker's side
  crate->transform()->SetLocalScale({0.4f, 0.4f, 0.4f});
  EXPECT_GT(SecondsUntilAsleep({walker, crate}, 4), 0);
}

TEST_F(SleepFixture, ASleeperWakesWhenWalkedIntoAndIsPushed) {
  Floor();
  Rigidbody* crate = SleepingBox("Crate", {1.5f, 0.2f, 0});
  Rigidbody* walker = Walker({0, 0, 0});
  ASSERT_GT(SecondsUntilAsleep({walker}, 4), 0);
  // Walks at 1.5 m/s along +x, the speed set each step as the first-person controller does.
  for (int i = 0; i < 75; ++i) {
    Vector3 v = walker->velocity();
    walker->SetVelocity({1.5f, v.y, 0});
    Steps(1);
  }
  EXPECT_FALSE(crate->IsSleeping());
  // The walker's front reaches 0.3 + 1.5 * 1.5 = 2.55 m, so the crate (0.2 m half size) is
  // pushed to about 2.75 m.
  EXPECT_GT(crate->transform()->position().x, 2.3f);
  EXPECT_GT(walker->transform()->position().x, 1.5f);
}

TEST_F(SleepFixture, ASleeperWakesWhenAThrownBodyHitsIt) {
  Floor();
  Rigidbody* crate = SleepingBox("Crate", {0, 0.2f, 0});
  Rigidbody* ball = BodyBox("Ball", {-3, 0.2f, 0}, 2);
  ball->transform()->SetLocalScale({0.3f, 0.3f, 0.3f});
  ball->SetVelocity({6, 0, 0});
  Steps(50);
  EXPECT_GT(crate->transform()->position().x, 0.1f);
}

struct SupportCase {
  const char* name;
  std::function<void(GameObject* support)> take;
  bool dynamicSupport;
};

TEST_F(SleepFixture, ASleeperFallsWhenWhatHoldsItUpGoes) {
  const SupportCase cases[] = {
      {"static shelf destroyed", [](GameObject* s) { GameObject::DestroyImmediate(s); }, false},
      {"static shelf destroyed at the frame's end", [](GameObject* s) { GameObject::Destroy(s); }, false},
      {"static shelf's collider switched off", [](GameObject* s) { s->GetComponent<BoxCollider>()->SetEnabled(false); }, false},
      {"static shelf's collider removed", [](GameObject* s) { GameObject::DestroyImmediate(s->GetComponent<BoxCollider>()); }, false},
      {"static shelf deactivated", [](GameObject* s) { s->SetActive(false); }, false},
      {"static shelf moved away", [](GameObject* s) { s->transform()->SetPosition({10, 1, 0}); }, false},
      {"sleeping crate below destroyed", [](GameObject* s) { GameObject::DestroyImmediate(s); }, true},
      {"sleeping crate below deactivated", [](GameObject* s) { s->SetActive(false); }, true},
      {"sleeping crate below loses its body and collider",
       [](GameObject* s) {
         GameObject::DestroyImmediate(s->GetComponent<Rigidbody>());
         GameObject::DestroyImmediate(s->GetComponent<BoxCollider>());
       },
       true},
  };
  for (const SupportCase& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Shutdown();
    Physics::Install();
    SceneManager::CreateEmptyScene("Test");
    Floor();
    GameObject* support = nullptr;
    if (c.dynamicSupport) {
      // A crate on a crate on the floor: the lower one, 1 m tall, holds the upper one at 1.2 m.
      Rigidbody* lower = BodyBox("Lower", {0, 0.5f, 0}, 5);
      support = lower->gameObject();
    } else {
      support = Box("Shelf", {0, 0.9f, 0}, {2, 0.2f, 2});
    }
    Rigidbody* top = SleepingBox("Top", {0, 1.2f, 0});
    if (c.dynamicSupport) ASSERT_TRUE(support->GetComponent<Rigidbody>()->IsSleeping());
    const float restY = top->transform()->position().y;
    ASSERT_NEAR(restY, 1.2f, 0.03f);
    c.take(support);
    Steps(40);  // 0.8 s: a free fall of 3 m, the floor 1 m below
    EXPECT_FALSE(top->IsSleeping());
    EXPECT_NEAR(top->transform()->position().y, 0.2f, 0.05f);
  }
}

}  // namespace
}  // namespace phystest
