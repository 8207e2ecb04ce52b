// The first-person rig in "House_1": walking, walls, looking, and the touch controls.
#include <gtest/gtest.h>

#include "game/flow/GameManager.h"
#include "game/flow/UIManager.h"
#include "game/player/FirstPersonController.h"
#include "game/support/GameTestSupport.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/ui/RectTransform.h"

namespace {

using gametest::Frames;
using gametest::Seconds;

struct PlayerRig : ::testing::Test {
  FirstPersonController* fpc = nullptr;
  void SetUp() override {
    gametest::FreshEngine("player");
    ASSERT_TRUE(gametest::LoadScene("House_1"));
    Seconds(0.5);  // the level start has placed the rig
    fpc = GameManager::Instance()->player->GetComponent<FirstPersonController>();
    ASSERT_NE(fpc, nullptr);
  }
  void TearDown() override { eng::Engine::Shutdown(); }
  eng::Vector3 Pos() const { return fpc->transform()->position(); }
};

TEST_F(PlayerRig, WalksOnTheFloorAndStopsAtAWall) {
  fpc->Teleport({-0.6f, 0, -2.5f}, 0);  // a free lane along +z
  Frames(1);
  eng::Vector3 start = Pos();
  EXPECT_NEAR(start.y, 0, 0.05);
  eng::InputScript::HoldKey(eng::KeyCode::W, 1.0f);
  Seconds(1.1);
  eng::Vector3 walked = Pos();
  EXPECT_NEAR(walked.z - start.z, fpc->moveSpeed * 1.0f, 0.35f);
  EXPECT_NEAR(walked.x, start.x, 0.05);
  EXPECT_NEAR(walked.y, 0, 0.05) << "stays on the floor";

  // Turned to the west wall (x = -4, inner face at -4.0) and walking on: stopped by it.
  fpc->Teleport({-2.5f, 0, -1.5f}, -90);
  eng::InputScript::HoldKey(eng::KeyCode::W, 3.0f);
  Seconds(3.2);
  EXPECT_GT(Pos().x, -4.0f + 0.25f);
  EXPECT_LT(Pos().x, -4.0f + 0.4f);
}

TEST_F(PlayerRig, NoWalkingWhileTheControlsTakeNoInput) {
  fpc->Teleport({-0.6f, 0, -2.5f}, 0);
  Frames(1);
  eng::Vector3 start = Pos();
  UIManager::Instance()->controls->interactable = false;
  eng::InputScript::HoldKey(eng::KeyCode::W, 0.5f);
  Seconds(0.6);
  EXPECT_NEAR(eng::Vector3::Distance(Pos(), start), 0, 0.02);
}

TEST_F(PlayerRig, TheMouseTurnsTheViewWhileTheRightButtonIsHeldAndPitchIsClamped) {
  float yaw = fpc->yaw();
  eng::InputScript::SetLookDelta({50, 0}, 1);
  Frames(2);
  EXPECT_FLOAT_EQ(fpc->yaw(), yaw) << "no button, no turn";

  eng::Input::FeedMouseMove({100, 100});
  Frames(1);
  yaw = fpc->yaw();
  eng::Input::FeedMouseButton(1, true, {100, 100});
  eng::InputScript::SetLookDelta({50, -20}, 1);
  Frames(2);
  EXPECT_NEAR(fpc->yaw(), yaw + 50 * 0.1f * fpc->mouseSensitivity, 1e-3);
  EXPECT_NEAR(fpc->pitch(), 20 * 0.1f * fpc->mouseSensitivity, 1e-3);  // mouse down looks down
  eng::Input::FeedMouseButton(1, false, {100, 100});

  fpc->SetLook(0, 200);
  EXPECT_FLOAT_EQ(fpc->pitch(), fpc->maxPitch);
  fpc->SetLook(0, -200);
  EXPECT_FLOAT_EQ(fpc->pitch(), fpc->minPitch);
}

TEST_F(PlayerRig, TouchControlsTurnAndMove) {
  // A phone: the stick and the look area are on screen from the start.
  eng::Input::touchSupported = true;
  Frames(1);
  float yaw = fpc->yaw();
  eng::GameObject* area = eng::GameObject::Find("Canvas/Controls/LookArea");
  ASSERT_NE(area, nullptr);
  eng::Vector2 a = static_cast<eng::RectTransform*>(area->transform())->ScreenCenter();
  eng::InputScript::Drag(a, a + eng::Vector2{200, 0}, 10);
  Frames(14);
  EXPECT_GT(std::fabs(fpc->yaw() - yaw), 5.0f) << "a drag on the look area turns the view";

  eng::Vector3 start = Pos();
  // From the stick's centre straight up (forward), held for the drag's frames.
  eng::GameObject* stick = eng::GameObject::Find("Canvas/Controls/MoveStick");
  ASSERT_NE(stick, nullptr);
  auto* rt = static_cast<eng::RectTransform*>(stick->transform());
  eng::Vector2 c = rt->ScreenCenter();
  eng::InputScript::Drag(c, c + eng::Vector2{0, 400}, 60);
  Frames(64);
  eng::Vector3 fwd = fpc->transform()->forward();
  eng::Vector3 moved = Pos() - start;
  EXPECT_GT(eng::Vector3::Dot(moved, fwd), 0.5f);
}

}  // namespace
