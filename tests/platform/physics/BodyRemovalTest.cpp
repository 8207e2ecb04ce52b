// Rigidbodies leaving the world in numbers (a scene torn down, many destroyed or disabled in one
// frame, some before their first step, some with a request pending): the ones left still move,
// take requests and settings, and are counted right. And removing objects that touch others
// leaves the world exactly as Bullet's own removal pass would: the same later steps, to the bit.
#include <gtest/gtest.h>

#include <functional>

#include "PhysicsTestSupport.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

using namespace eng;
using namespace phystest;

namespace {

class BodyRemoval : public PhysicsFixture {};

struct BodyLeave {
  const char* name;
  bool stepFirst;  // the bodies were in the world for a step before they go
  std::function<void(std::vector<GameObject*>&)> run;
};

TEST_F(BodyRemoval, SurvivorsOfAMassRemovalStillMoveAndAreCounted) {
  const BodyLeave ways[] = {
      {"scene torn down", true, [](std::vector<GameObject*>&) { SceneManager::GetActiveScene()->DestroyAll(); }},
      {"destroyed in one frame, last first", true,
       [](std::vector<GameObject*>& gone) {
         for (auto it = gone.rbegin(); it != gone.rend(); ++it) GameObject::Destroy(*it);
       }},
      {"bodies disabled", true,
       [](std::vector<GameObject*>& gone) {
         for (GameObject* g : gone) g->GetComponent<Rigidbody>()->SetEnabled(false);
       }},
      {"destroyed at once before their first step", false,
       [](std::vector<GameObject*>& gone) {
         for (GameObject* g : gone) GameObject::DestroyImmediate(g);
       }},
  };
  for (const BodyLeave& w : ways) {
    SCOPED_TRACE(w.name);
    Engine::Shutdown();
    Physics::Install();
    Physics::SetGravity({0, 0, 0});
    SceneManager::CreateEmptyScene("Test");
    // Twelve bodies 3 m apart; the three that stay are spread through the lists, the last of
    // them kinematic.
    std::vector<GameObject*> gone, kept;
    for (int i = 0; i < 12; ++i) {
      Rigidbody* rb = BodyBox("B" + std::to_string(i), {3.0f * i, 2, 0});
      const bool stays = i == 2 || i == 7 || i == 11;
      if (i == 11) rb->isKinematic = true;
      if (stays) {
        GameObject::DontDestroyOnLoad(rb->gameObject());
        kept.push_back(rb->gameObject());
      } else {
        gone.push_back(rb->gameObject());
      }
    }
    if (w.stepFirst) {
      Steps(1);
      ASSERT_EQ(PhysicsWorld::Get().bodyCount(), 12u);
    }
    // Every body has a request pending when most of them go.
    for (GameObject* g : gone) g->GetComponent<Rigidbody>()->SetVelocity({0, 0, 1});
    for (GameObject* g : kept) g->GetComponent<Rigidbody>()->SetVelocity({0, 0, 1});
    w.run(gone);
    Steps(10);
    EXPECT_EQ(PhysicsWorld::Get().bodyCount(), 3u);
    EXPECT_GT(kept[0]->transform()->position().z, 0.1f);
    EXPECT_GT(kept[1]->transform()->position().z, 0.1f);
    // Settings reach the survivors: gravity pulls the dynamic two, the kinematic one moves.
    Physics::SetGravity({0, -9.81f, 0});
    kept[2]->GetComponent<Rigidbody>()->MovePosition({33, 4, 0});
    Steps(10);
    EXPECT_LT(kept[0]->transform()->position().y, 1.9f);
    EXPECT_LT(kept[1]->transform()->position().y, 1.9f);
    EXPECT_NEAR(kept[2]->transform()->position().y, 4, 1e-4f);
    // One more leaves and one comes back after the lists closed up.
    kept[1]->GetComponent<Rigidbody>()->SetEnabled(false);
    Steps(1);
    EXPECT_EQ(PhysicsWorld::Get().bodyCount(), 2u);
    const float frozen = kept[1]->transform()->position().y;
    Steps(5);
    EXPECT_EQ(kept[1]->transform()->position().y, frozen);
    kept[1]->GetComponent<Rigidbody>()->SetEnabled(true);
    Steps(5);
    EXPECT_EQ(PhysicsWorld::Get().bodyCount(), 3u);
    EXPECT_LT(kept[1]->transform()->position().y, frozen);
  }
}

// A pile of touching boxes, ten of them removed from the bottom, middle and top while the pile
// moves, then sixty more steps: every pose equal to the bit whether each removal visited only
// the object's own pairs or let Bullet scan all of the world's.
TEST_F(BodyRemoval, RemovingTouchingBodiesLeavesTheWorldAsBulletsOwnPassWould) {
  auto run = [this](int visitLimit) {
    PhysicsWorld::pairVisitLimit = visitLimit;
    Engine::Shutdown();
    Physics::Install();
    SceneManager::CreateEmptyScene("Test");
    Floor();
    std::vector<Rigidbody*> bodies;
    for (int layer = 0; layer < 3; ++layer)
      for (int i = 0; i < 16; ++i)
        bodies.push_back(BodyBox("P", {(i % 4) * 1.02f + layer * 0.2f, 0.5f + layer * 1.05f, (i / 4) * 1.02f}));
    Steps(30);
    for (int k : {0, 5, 10, 17, 21, 26, 33, 38, 44, 47}) GameObject::DestroyImmediate(bodies[k]->gameObject());
    Steps(60);
    std::vector<float> poses;
    for (GameObject* g : SceneManager::GetActiveScene()->GetRootGameObjects()) {
      const Vector3 p = g->transform()->position();
      const Quaternion q = g->transform()->rotation();
      poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return poses;
  };
  const int defaultLimit = PhysicsWorld::pairVisitLimit;
  const std::vector<float> own = run(defaultLimit);
  const std::vector<float> scanned = run(0);
  PhysicsWorld::pairVisitLimit = defaultLimit;
  ASSERT_EQ(own.size(), 39u * 7);  // the floor and 38 boxes
  EXPECT_EQ(own, scanned);
}

}  // namespace
