// Bullet's contact and algorithm pools are sized from the bodies a scene registers, and grow (a
// new world takes over every object, states kept) when many more bodies come later.
#include <LinearMath/btPoolAllocator.h>

#include "PhysicsTestSupport.h"
#include "platform/physics/PhysicsWorld.h"

namespace phystest {
namespace {

btDefaultCollisionConfiguration* Pools() {
  return static_cast<btDefaultCollisionConfiguration*>(
      static_cast<btCollisionDispatcher*>(PhysicsWorld::Get().world()->getDispatcher())->getCollisionConfiguration());
}

class WorldPoolsTest : public PhysicsFixture {
 protected:
  static void Ground() { Box("Ground", {0, -0.5f, 0}, {200, 1, 200}); }
  // `n` crates resting on the floor in rows of 40 from x = x0, 1.5 m apart.
  static void Crates(int n, float x0) {
    for (int i = 0; i < n; ++i) {
      Rigidbody* rb = BodyBox("Crate" + std::to_string(i), {x0 + (i % 40) * 1.5f, 0.5f, (i / 40) * 1.5f});
      rb->constraints = RigidbodyConstraints::FreezeRotation;
    }
  }
};

TEST_F(WorldPoolsTest, ASceneOfManyBodiesGetsPoolsForThemAndASmallOneBulletsDefault) {
  Ground();
  Crates(10, 0);
  Steps(1);
  EXPECT_EQ(Pools()->getPersistentManifoldPool()->getMaxCount(), 4096);
  EXPECT_EQ(Pools()->getCollisionAlgorithmPool()->getMaxCount(), 4096);

  // Built again from nothing with 2,000 bodies: a pile's peak of about 9 manifolds and 9
  // algorithms a body fits.
  Engine::Shutdown();
  SceneManager::CreateEmptyScene("Big");
  Ground();
  Crates(2000, 0);
  Steps(1);
  EXPECT_GE(Pools()->getPersistentManifoldPool()->getMaxCount(), 2000 * 9);
  EXPECT_GE(Pools()->getCollisionAlgorithmPool()->getMaxCount(), 2000 * 9);
}

TEST_F(WorldPoolsTest, BodiesAddedLaterGrowThePoolsAndNothingElseChanges) {
  Ground();
  GameObject* volume = Box("Volume", {0, 1.2f, 0}, {2, 2, 2});
  volume->GetComponent<BoxCollider>()->isTrigger = true;
  auto* log = volume->AddComponent<TriggerLog>();
  Rigidbody* sleeper = BodyBox("Sleeper", {0, 0.5f, 0});
  Rigidbody* kinematic = BodyBox("Lift", {-5, 0.5f, 0});
  kinematic->isKinematic = true;
  for (int i = 0; i < 600 && !sleeper->IsSleeping(); ++i) Steps(1);
  ASSERT_TRUE(sleeper->IsSleeping());
  ASSERT_EQ(Pools()->getPersistentManifoldPool()->getMaxCount(), 4096);
  const Vector3 at = sleeper->position();
  log->events.clear();

  Crates(1000, 10);
  Steps(1);
  EXPECT_GE(Pools()->getPersistentManifoldPool()->getMaxCount(), 1000 * 9);
  EXPECT_TRUE(sleeper->IsSleeping());
  EXPECT_EQ(sleeper->position(), at);
  EXPECT_EQ(log->events, std::vector<std::string>{"Stay:Sleeper"});
  // Everything still collides in the new world: the lift pushes, the new crates rest on the floor.
  kinematic->MovePosition({-0.5f, 0.5f, 0});
  Steps(30);
  EXPECT_FALSE(sleeper->IsSleeping());
  EXPECT_GT(sleeper->position().x, at.x + 0.05f);
  Rigidbody* last = GameObject::Find("Crate999")->GetComponent<Rigidbody>();
  EXPECT_NEAR(last->position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace phystest
