// The walking capsule: stopped and slid by walls, up steps within stepOffset, grounded by
// gravity, blind to triggers and to what it carries, and seen by trigger volumes.
#include "PhysicsTestSupport.h"
#include "platform/physics/CharacterController.h"

namespace phystest {
namespace {

class WalkFixture : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    Floor();
    player = GameObject::Create("Player");
    player->transform()->SetPosition({0, 0, 0});
    cc = player->AddComponent<CharacterController>();
    cc->center = {0, 0.9f, 0};
    cc->radius = 0.4f;
    cc->height = 1.8f;
    Steps(1);
  }
  // Walks `speed` per second for `frames` frames of one physics step each.
  void Walk(Vector3 speed, int frames) {
    for (int i = 0; i < frames; ++i) {
      Engine::Step(Time::fixedDeltaTime);
      Time::deltaTime = Time::fixedDeltaTime;
      cc->SimpleMove(speed);
    }
  }
  GameObject* player = nullptr;
  CharacterController* cc = nullptr;
};

TEST_F(WalkFixture, WallsStopAndSlideTheCharacter) {
  Box("Wall", {0, 1, 3}, {10, 2, 0.2f});
  Walk({0, 0, 2}, 120);
  EXPECT_TRUE(cc->isGrounded());
  float z = player->transform()->position().z;
  EXPECT_NEAR(z, 3 - 0.1f - 0.4f, 0.05f);  // against the wall, not in it
  EXPECT_NEAR(player->transform()->position().y, 0.0f, 0.03f);
  // Diagonally into the wall: it slides along.
  Walk({2, 0, 2}, 30);
  EXPECT_GT(player->transform()->position().x, 1.0f);
  EXPECT_NEAR(player->transform()->position().z, z, 0.05f);
  EXPECT_TRUE(cc->collisionFlags() & CollisionFlags::Sides);
}

TEST_F(WalkFixture, StepsWithinStepOffsetAreClimbedHigherOnesBlock) {
  Box("LowStep", {0, 0.1f, 2}, {2, 0.2f, 2});
  Box("HighStep", {5, 0.3f, 2}, {2, 0.6f, 2});
  Walk({0, 0, 2}, 60);
  EXPECT_NEAR(player->transform()->position().y, 0.2f, 0.05f);
  EXPECT_GT(player->transform()->position().z, 1.5f);
  player->transform()->SetPosition({5, 0, -1});
  Walk({0, 0, 0}, 10);
  Walk({0, 0, 2}, 60);
  EXPECT_NEAR(player->transform()->position().y, 0.0f, 0.05f);
  EXPECT_LT(player->transform()->position().z, 0.6f);
}

TEST_F(WalkFixture, GravityBringsItDownAndTriggersSeeItButDoNotStopIt) {
  player->transform()->SetPosition({0, 3, 0});
  Walk({0, 0, 0}, 5);
  EXPECT_FALSE(cc->isGrounded());
  Walk({0, 0, 0}, 80);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(player->transform()->position().y, 0.0f, 0.03f);

  GameObject* door = Box("Door", {0, 1, 2}, {2, 2, 0.5f});
  door->GetComponent<BoxCollider>()->isTrigger = true;
  auto* log = door->AddComponent<TriggerLog>();
  // A tool held in front of the face does not block the walk either.
  GameObject* tool = Box("Tool", {0, 1.5f, 0.6f}, {0.3f, 0.3f, 0.6f});
  tool->transform()->SetParent(player->transform(), true);
  Walk({0, 0, 2}, 125);
  EXPECT_NEAR(player->transform()->position().z, 5.0f, 0.05f);
  EXPECT_EQ(log->Count("Enter:Player"), 1);
  EXPECT_EQ(log->Count("Exit:Player"), 1);
}

}  // namespace
}  // namespace phystest
