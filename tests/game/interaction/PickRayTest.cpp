// The pick ray, the two context buttons and the hold: what each interactable shows while the
// player is free or holding something, obstacles, empty space, the release and the carry.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "platform/physics/SphereCollider.h"

namespace leveltest {
namespace {

using gametest::Frames;
using gametest::Seconds;

// [SECTION] button states

enum class Holding { Nothing, Garbage, Dustbin };
enum class Target { Garbage, Trash, Dustbin, Empty };

struct ButtonCase {
  const char* name;
  Holding holding;
  Target target;
  bool firstShown;
  const char* firstLabel;  // checked when shown
  bool secondShown;
  const char* secondLabel;
};

struct ButtonStates : LevelFixture, ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonStates, ShowTheRightVerbs) {
  const ButtonCase& c = GetParam();
  AddTaskManager({Line(TaskMainEnum::TRASH_BIN, 5)});
  GameObject* held = Garbage("Held", {0, 0.15f, 2});
  GameObject* other = Garbage("Other", {1.5f, 0.15f, 2});
  GameObject* trash = Trash("Trash", {-1.5f, 0.05f, 2});
  TrashBin* bin = Dustbin({0, 0, -2});
  Frames(2);

  if (c.holding == Holding::Garbage) {
    LookAt(held);
    Press(first);
    ASSERT_TRUE(gm->isPicked);
  } else if (c.holding == Holding::Dustbin) {
    LookAt(bin->transform()->position() + Vector3{0, 0.2f, 0});
    Press(second);
    ASSERT_TRUE(bin->isTrashBinPicked());
  }
  // A frame of empty space first, so what follows is what the target itself shows.
  LookAway();
  switch (c.target) {
    case Target::Garbage: LookAt(other); break;
    case Target::Trash: LookAt(trash); break;
    case Target::Dustbin: LookAt(bin->transform()->position() + Vector3{0, 0.2f, 0}); break;
    case Target::Empty: LookAway(); break;
  }
  EXPECT_EQ(Shown(first), c.firstShown);
  if (c.firstShown) EXPECT_EQ(LabelOf(first), c.firstLabel);
  EXPECT_EQ(Shown(second), c.secondShown);
  if (c.secondShown) EXPECT_EQ(LabelOf(second), c.secondLabel);
}

INSTANTIATE_TEST_SUITE_P(
    PickRay, ButtonStates,
    ::testing::Values(
        ButtonCase{"FreeGarbage", Holding::Nothing, Target::Garbage, true, "PICK", false, ""},
        ButtonCase{"FreeTrash", Holding::Nothing, Target::Trash, true, "PICK", false, ""},
        ButtonCase{"FreeDustbin", Holding::Nothing, Target::Dustbin, false, "", true, "PICK TRASH"},
        ButtonCase{"FreeEmpty", Holding::Nothing, Target::Empty, false, "", false, ""},
        // Holding garbage: other carryables are not addressed, and trash shows nothing either.
        ButtonCase{"GarbageGarbage", Holding::Garbage, Target::Garbage, false, "", true, "DROP"},
        ButtonCase{"GarbageTrash", Holding::Garbage, Target::Trash, false, "", true, "DROP"},
        ButtonCase{"GarbageEmpty", Holding::Garbage, Target::Empty, false, "", true, "DROP"},
        // Holding the dustbin: trash is addressed next to the dustbin's own drop verb.
        ButtonCase{"DustbinTrash", Holding::Dustbin, Target::Trash, true, "PICK", true, "DROP TRASH"},
        ButtonCase{"DustbinGarbage", Holding::Dustbin, Target::Garbage, false, "", true, "DROP TRASH"},
        ButtonCase{"DustbinEmpty", Holding::Dustbin, Target::Empty, false, "", true, "DROP TRASH"}),
    [](const auto& info) { return std::string(info.param.name); });

// [SECTION] obstacles, empty space and highlights

using PickRay = LevelFixture;

TEST_F(PickRay, AnObstacleKeepsThePreviousFramesState) {
  GameObject* g = Garbage("G", {0, 0.15f, 3});
  Frames(2);
  LookAt(g);
  ASSERT_TRUE(Shown(first));
  Outline* outline = g->GetComponent<Outline>();
  ASSERT_TRUE(outline->enabled());

  Wall({0, 0.5f, 1.5f}, {2, 2, 0.1f});
  Frames(1);
  LookAt(g);  // the ray still reaches the garbage on its layer, but the wall is nearer
  EXPECT_TRUE(Shown(first));
  EXPECT_EQ(LabelOf(first), "PICK");
  EXPECT_TRUE(outline->enabled()) << "the no-hit callback must not run behind an obstacle";

  // The kept wiring still picks the garbage.
  Press(first);
  EXPECT_TRUE(gm->isPicked);
  EXPECT_EQ(pp->curObject.Get(), g);
}

TEST_F(PickRay, BehindAnObstacleNothingIsAddressed) {
  GameObject* g = Garbage("G", {0, 0.15f, 3});
  Wall({0, 0.5f, 1.5f}, {2, 2, 0.1f});
  Frames(2);
  LookAway();
  LookAt(g);
  EXPECT_FALSE(Shown(first));
  EXPECT_FALSE(g->GetComponent<Outline>()->enabled());
}

// Walls close to the picked object's face (1 cm in front, inside the last centimetre before it,
// and 1 cm behind its back face): only a wall nearer than the pick hit blocks it. The garbage's
// front face is at z = 2.85 and its back at 3.15; the ray from the eye meets the front face.
struct NearWallCase {
  const char* name;
  float wallNear, wallFar;  // the wall's extent along z
  bool blocked;
};
struct NearWall : LevelFixture, ::testing::WithParamInterface<NearWallCase> {};

TEST_P(NearWall, BlocksOnlyWhenNearerThanThePick) {
  const NearWallCase& c = GetParam();
  GameObject* g = Garbage("G", {0, 0.15f, 3});
  Wall({0, 0.5f, (c.wallNear + c.wallFar) / 2}, {2, 2, c.wallFar - c.wallNear});
  Frames(2);
  LookAway();
  LookAt(g);
  EXPECT_EQ(Shown(first), !c.blocked);
  EXPECT_EQ(g->GetComponent<Outline>()->enabled(), !c.blocked);
}

INSTANTIATE_TEST_SUITE_P(PickRay, NearWall,
                         ::testing::Values(NearWallCase{"OneCentimetreInFront", 2.82f, 2.84f, true},
                                           NearWallCase{"TouchingTheFrontFace", 2.83f, 2.849f, true},
                                           NearWallCase{"OneCentimetreBehind", 3.16f, 3.18f, false},
                                           NearWallCase{"FarBehind", 3.9f, 4.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same for a ball-shaped item, whose surface is curved where the ray meets it. The ball
// (radius 0.15 at z = 3) is entered 3.3320 - 0.15 along the ray from the eye, at z = 2.8649; a
// wall just behind that point cuts through the ball but is behind the hit, so it does not block.
struct NearBallCase {
  const char* name;
  float wallNear, wallFar;
  bool blocked;
};
struct NearBall : LevelFixture, ::testing::WithParamInterface<NearBallCase> {};

TEST_P(NearBall, BlocksOnlyWhenNearerThanThePick) {
  const NearBallCase& c = GetParam();
  GameObject* ball = GameObject::Create("Ball");
  ball->layer = kInteractable;
  ball->tag = "Garbage";
  ball->transform()->SetPosition({0, 0.15f, 3});
  // Kinematic: a wall cutting through a free ball would push it out.
  ball->AddComponent<Rigidbody>()->isKinematic = true;
  ball->AddComponent<SphereCollider>()->radius = 0.15f;
  ball->AddComponent<Garbage_Item>()->hud = hud();
  AddOutline(ball);
  Wall({0, 0.5f, (c.wallNear + c.wallFar) / 2}, {2, 2, c.wallFar - c.wallNear});
  Frames(2);
  LookAway();
  LookAt(ball);
  EXPECT_EQ(Shown(first), !c.blocked);
  EXPECT_EQ(ball->GetComponent<Outline>()->enabled(), !c.blocked);
  if (!c.blocked) EXPECT_EQ(pp->curBody.Get(), ball->GetComponent<Rigidbody>());
}

INSTANTIATE_TEST_SUITE_P(PickRay, NearBall,
                         ::testing::Values(NearBallCase{"OneCentimetreInFront", 2.835f, 2.855f, true},
                                           NearBallCase{"OneCentimetreBehindTheHitPoint", 2.875f, 2.9f, false},
                                           NearBallCase{"BehindTheBall", 3.2f, 3.3f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A wall with nothing to pick behind it is empty space, not an obstacle: the buttons hide and the
// no-hit callback runs (an obstacle alone must not end the frame as a blocked pick would).
TEST_F(PickRay, AWallWithNothingBehindItIsEmptySpace) {
  GameObject* g = Garbage("G", {0, 0.15f, 3});
  Wall({3, 0.5f, 3}, {0.1f, 2, 2});
  Frames(2);
  LookAt(g);
  ASSERT_TRUE(Shown(first));
  int calls = 0;
  PhysicsPickup::RemoveWhenNotHitDelegateInstance = [&calls] { ++calls; };
  LookAt(Vector3{3, 0.5f, 3});
  EXPECT_FALSE(Shown(first));
  EXPECT_EQ(calls, 1);
  PhysicsPickup::RemoveWhenNotHitDelegateInstance = nullptr;
}

// Masks that share a layer: the picked object may itself be an obstacle, so the pickup falls
// back to a second cast up to the hit; a wall in front still blocks and one behind does not.
TEST_F(PickRay, MasksSharingALayerStillSeeAWallInFront) {
  pp->obstacleLayerMask = LayerMask((1 << kObstacle) | (1 << 3));
  pp->pickLayer = LayerMask((1 << kInteractable) | (1 << 3));
  GameObject* g = Garbage("G", {0, 0.15f, 3});
  GameObject* wall = Wall({0, 0.5f, 1.5f}, {2, 2, 0.1f});
  Frames(2);
  LookAway();
  LookAt(g);
  EXPECT_FALSE(Shown(first));
  wall->transform()->SetPosition({0, 0.5f, 4});
  Frames(1);
  LookAway();
  LookAt(g);
  EXPECT_TRUE(Shown(first));
}

TEST_F(PickRay, EmptySpaceRunsTheLastNoHitCallbackEveryFrame) {
  Frames(1);
  int calls = 0;
  PhysicsPickup::RemoveWhenNotHitDelegateInstance = [&calls] { ++calls; };
  LookAway();
  Frames(2);
  EXPECT_EQ(calls, 3);
  PhysicsPickup::RemoveWhenNotHitDelegateInstance = nullptr;
}

TEST_F(PickRay, LookingStraightFromOneItemToAnotherLeavesTheFirstHighlighted) {
  GameObject* a = Garbage("A", {-0.4f, 0.15f, 2});
  GameObject* b = Garbage("B", {0.4f, 0.15f, 2});
  Frames(2);
  LookAt(a);
  LookAt(b);
  EXPECT_TRUE(a->GetComponent<Outline>()->enabled());
  EXPECT_TRUE(b->GetComponent<Outline>()->enabled());
  EXPECT_EQ(pp->currentOutline.Get(), b->GetComponent<Outline>());
  LookAway();
  EXPECT_TRUE(a->GetComponent<Outline>()->enabled());
  EXPECT_FALSE(b->GetComponent<Outline>()->enabled());
}

TEST_F(PickRay, ABodyWithoutInteractableBecomesCurrentButShowsNothing) {
  GameObject* plain = Box("Plain", {0, 0.15f, 2}, {0.3f, 0.3f, 0.3f}, kInteractable, true);
  GameObject* g = Garbage("G", {1.5f, 0.15f, 2});
  Frames(2);
  LookAt(g);
  LookAt(plain);
  EXPECT_EQ(pp->curBody.Get(), plain->GetComponent<Rigidbody>());
  EXPECT_TRUE(Shown(first)) << "nothing rewires or hides the button";
}

// The addressed object changes from one frame to the next: the press acts on the one looked at
// last, and the other stays where it is.
TEST_F(PickRay, ThePressActsOnTheObjectOfTheLatestFrame) {
  GameObject* a = Garbage("A", {-0.4f, 0.15f, 2});
  GameObject* b = Garbage("B", {0.4f, 0.15f, 2});
  Frames(2);
  LookAt(a);
  EXPECT_EQ(pp->curBody.Get(), a->GetComponent<Rigidbody>());
  LookAt(b);
  EXPECT_EQ(pp->curBody.Get(), b->GetComponent<Rigidbody>());
  Press(first);
  EXPECT_EQ(pp->curObject.Get(), b);
  EXPECT_EQ(b->layer, PhysicsPickup::kHeldLayer);
  EXPECT_EQ(a->layer, kInteractable);
  EXPECT_TRUE(a->GetComponent<Rigidbody>()->useGravity);
}

// A switched-off collider is not there for the ray: neither as the item nor as an obstacle.
TEST_F(PickRay, ASwitchedOffColliderIsLookedThrough) {
  GameObject* front = Garbage("Front", {0, 0.15f, 2});
  GameObject* back = Garbage("Back", {0, 0.15f, 3.5f});
  Frames(2);
  LookAt(front);
  ASSERT_EQ(pp->curBody.Get(), front->GetComponent<Rigidbody>());
  front->GetComponent<BoxCollider>()->SetEnabled(false);
  Frames(1);
  LookAt(back);
  EXPECT_EQ(pp->curBody.Get(), back->GetComponent<Rigidbody>());
  EXPECT_TRUE(Shown(first));

  GameObject* wall = Wall({0, 0.5f, 2.8f}, {2, 2, 0.1f});
  Frames(1);
  LookAway();
  LookAt(back);
  EXPECT_FALSE(Shown(first)) << "the wall blocks while its collider is on";
  wall->GetComponent<BoxCollider>()->SetEnabled(false);
  Frames(1);
  LookAt(back);
  EXPECT_TRUE(Shown(first));
  EXPECT_EQ(pp->curBody.Get(), back->GetComponent<Rigidbody>());

  front->GetComponent<BoxCollider>()->SetEnabled(true);
  Frames(1);
  LookAt(front);
  EXPECT_EQ(pp->curBody.Get(), front->GetComponent<Rigidbody>());
}

// [SECTION] holding, carrying and throwing

TEST_F(PickRay, TheReleaseComesOneSecondOfGameTimeAfterTheThrow) {
  GameObject* g = Garbage("G", {0, 0.15f, 2});
  GameObject* other = Garbage("Other", {1.5f, 0.15f, 2});
  Frames(2);
  LookAt(g);
  Press(first);
  LookForward();
  Seconds(0.5);  // let the carry settle, so the throw is only the push
  ASSERT_TRUE(Shown(second));
  Press(second);  // DROP
  EXPECT_FALSE(Shown(first));
  EXPECT_FALSE(Shown(second));
  EXPECT_TRUE(gm->isPicked);
  EXPECT_EQ(pp->curObject.Get(), nullptr);

  // Stopped time does not count.
  Time::timeScale = 0;
  Frames(120);
  EXPECT_TRUE(gm->isPicked);
  Time::timeScale = 1;
  Seconds(0.8);
  LookAt(other);
  EXPECT_TRUE(gm->isPicked);
  EXPECT_FALSE(Shown(first)) << "carryables cannot be addressed while releasing";
  Seconds(0.25);
  EXPECT_FALSE(gm->isPicked);
  LookAt(other);
  EXPECT_TRUE(Shown(first));
}

TEST_F(PickRay, PickedGarbageIsCarriedByPhysicsOnTheHeldLayer) {
  GameObject* g = Garbage("G", {0, 0.15f, 2});
  Frames(2);
  LookAt(g);
  Press(first);
  Rigidbody* body = g->GetComponent<Rigidbody>();
  EXPECT_EQ(g->layer, PhysicsPickup::kHeldLayer);
  EXPECT_EQ(pp->pickedObjectLayerIndex(), kInteractable);
  EXPECT_FALSE(body->useGravity);
  EXPECT_EQ(g->transform()->parent(), nullptr);
  EXPECT_TRUE(hud()->activeSelf());

  // Gain 10: at rest one unit short of the carry point, it starts toward it at 10 units/s.
  LookForward();
  Vector3 target = cam->transform()->position() + Vector3{0, 0, pp->dist};
  body->SetPosition(target - Vector3{0, 0, 1});
  body->SetVelocity({});
  pp->FixedUpdate();
  NextPhysicsStep();
  // The step itself chases again from the new spot; the first push was exactly 10 toward it.
  EXPECT_GT(body->velocity().z, 7.5f);
  EXPECT_NEAR(body->velocity().x, 0, 1e-3);

  // Held long enough, it rests at the carry point.
  Seconds(1.5);
  EXPECT_NEAR(Vector3::Distance(body->position(), target), 0, 0.05);

  Press(second);  // DROP: layer back, gravity on, hud hidden
  EXPECT_EQ(g->layer, kInteractable);
  EXPECT_TRUE(body->useGravity);
  EXPECT_FALSE(hud()->activeSelf());
}

TEST_F(PickRay, AThrowPushesAHeavierBodyLess) {
  float speed[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    GameObject* g = Garbage(i ? "Heavy" : "Light", {0, 1.6f, 2.5f}, i ? 2.0f : 1.0f);
    Frames(2);
    LookAt(g);
    Press(first);
    LookForward();
    Seconds(1.0);  // at rest at the carry point
    Press(second);
    NextPhysicsStep();
    speed[i] = g->GetComponent<Rigidbody>()->velocity().z;
    Seconds(1.1);
    g->SetActive(false);
  }
  // 200 units of force over one 0.02 s step: 4 m/s for 1 kg, 2 m/s for 2 kg.
  EXPECT_NEAR(speed[0], 4.0f, 0.3f);
  EXPECT_NEAR(speed[1], 2.0f, 0.3f);
}

TEST_F(PickRay, DropWiringComesFromThePickupForABodyWithoutInteractable) {
  GameObject* plain = Box("Plain", {0, 0.15f, 2}, {0.3f, 0.3f, 0.3f}, kInteractable, true);
  Frames(2);
  LookAt(plain);
  pp->Picked_Item();
  EXPECT_TRUE(Shown(first));
  EXPECT_EQ(LabelOf(first), "DROP");
  Press(first);
  EXPECT_EQ(pp->curObject.Get(), nullptr);
  EXPECT_EQ(plain->layer, kInteractable);
}

TEST_F(PickRay, APressThatOutlivesItsTargetPicksNothing) {
  GameObject* g = Garbage("G", {0, 0.15f, 2});
  Frames(2);
  LookAt(g);
  pp->curBody = nullptr;  // as after a hit without a body
  Press(first);
  EXPECT_FALSE(gm->isPicked);
  EXPECT_EQ(pp->curObject.Get(), nullptr);
}

}  // namespace
}  // namespace leveltest
