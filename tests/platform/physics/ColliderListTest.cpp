// The world's list of registered colliders after most of them leave at once (a scene torn
// down, many destroyed or disabled in one frame): the ones left still collide, answer rays and
// take field changes, and every later removal or addition is counted right.
#include <gtest/gtest.h>

#include <functional>

#include "PhysicsTestSupport.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

using namespace eng;
using namespace phystest;

namespace {

class ColliderList : public PhysicsFixture {
 protected:
  static bool HitsAt(float x) {
    RaycastHit hit;
    return Physics::Raycast(Vector3{x, 5, 0}, Vector3{0, -1, 0}, hit, 10);
  }
};

struct Leave {
  const char* name;
  std::function<void(std::vector<GameObject*>&)> run;
};

TEST_F(ColliderList, SurvivorsOfAMassRemovalStayUsableAndCounted) {
  const Leave ways[] = {
      {"scene torn down", [](std::vector<GameObject*>&) { SceneManager::GetActiveScene()->DestroyAll(); }},
      {"destroyed in one frame, last first",
       [](std::vector<GameObject*>& gone) {
         for (auto it = gone.rbegin(); it != gone.rend(); ++it) GameObject::Destroy(*it);
       }},
      {"colliders disabled",
       [](std::vector<GameObject*>& gone) {
         for (GameObject* g : gone) g->GetComponent<BoxCollider>()->SetEnabled(false);
       }},
  };
  for (const Leave& w : ways) {
    SCOPED_TRACE(w.name);
    Engine::Shutdown();
    Physics::Install();
    SceneManager::CreateEmptyScene("Test");
    // Twelve boxes 3 m apart; the three that stay are spread through the list.
    std::vector<GameObject*> gone, kept;
    for (int i = 0; i < 12; ++i) {
      GameObject* g = Box("B" + std::to_string(i), {3.0f * i, 0, 0});
      const bool stays = i == 2 || i == 7 || i == 11;
      if (stays) {
        GameObject::DontDestroyOnLoad(g);
        kept.push_back(g);
      } else {
        gone.push_back(g);
      }
    }
    Steps(1);
    ASSERT_EQ(PhysicsWorld::Get().colliderCount(), 12u);
    w.run(gone);
    Steps(1);
    EXPECT_EQ(PhysicsWorld::Get().colliderCount(), 3u);
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(HitsAt(3.0f * i), i == 2 || i == 7 || i == 11) << "box " << i;

    // A field change on a survivor still reaches its shape (the list is walked for it).
    kept[2]->GetComponent<BoxCollider>()->size = {4, 1, 1};
    Steps(1);
    EXPECT_TRUE(HitsAt(33 + 1.8f));
    // Removing a survivor takes exactly that one; a new one is counted and hit.
    GameObject::DestroyImmediate(kept[1]);
    GameObject* fresh = Box("Fresh", {0, 0, 6});
    Steps(1);
    EXPECT_EQ(PhysicsWorld::Get().colliderCount(), 3u);
    EXPECT_FALSE(HitsAt(21));
    EXPECT_TRUE(HitsAt(6));
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(Vector3{0, 5, 6}, Vector3{0, -1, 0}, hit, 10));
    // Leaving and coming back again, after the list closed up.
    fresh->GetComponent<BoxCollider>()->SetEnabled(false);
    kept[0]->GetComponent<BoxCollider>()->SetEnabled(false);
    Steps(1);
    EXPECT_EQ(PhysicsWorld::Get().colliderCount(), 1u);
    EXPECT_FALSE(HitsAt(6));
    kept[0]->GetComponent<BoxCollider>()->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(PhysicsWorld::Get().colliderCount(), 2u);
    EXPECT_TRUE(HitsAt(6));
  }
}

}  // namespace
