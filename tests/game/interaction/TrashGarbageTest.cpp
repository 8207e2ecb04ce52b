// Trash into the held dustbin, garbage into its container, and the tag-filtered trigger volume.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "game/interaction/TriggerEvents.h"
#include "platform/tween/Tween.h"

namespace leveltest {
namespace {

using gametest::Frames;
using gametest::Seconds;

struct TrashAndGarbage : LevelFixture {
  TrashBin* bin = nullptr;
  void SetUp() override {
    LevelFixture::SetUp();
    AddTaskManager({Line(TaskMainEnum::TRASH_BIN, 2), Line(TaskMainEnum::THROW_GARBAGE, 2)});
  }
  void PickDustbin() {
    bin = Dustbin({0, 0, -2});
    Frames(2);
    LookAt(bin->transform()->position() + Vector3{0, 0.2f, 0});
    Press(second);
    Seconds(0.5);
  }
  int Count(int line) { return tm->Line(line)->currentProgress; }
};

TEST_F(TrashAndGarbage, TheDustbinRidesWithTheCameraAtItsRestPoint) {
  PickDustbin();
  Transform* t = bin->transform();
  EXPECT_EQ(t->parent(), cam->transform());
  EXPECT_TRUE(bin->isTrashBinPicked());
  EXPECT_TRUE(bin->GetComponent<Rigidbody>()->isKinematic);
  EXPECT_EQ(bin->gameObject()->layer, PhysicsPickup::kHeldLayer);
  EXPECT_NEAR(Vector3::Distance(t->localPosition(), cm->dustbinPath[1]), 0, 1e-3);
  EXPECT_EQ(cm->dustbinPath[0], (Vector3{0.3f, -0.8f, 0.8f}));
  EXPECT_EQ(LabelOf(second), "DROP TRASH");
  // The carry leaves a camera-parented tool alone.
  Vector3 before = t->localPosition();
  Seconds(0.5);
  EXPECT_EQ(t->localPosition(), before);
}

TEST_F(TrashAndGarbage, DroppingTheDustbinMakesItAFreeBodyThrownForward) {
  PickDustbin();
  LookForward();
  Vector3 where = bin->transform()->position();
  Press(second);  // DROP TRASH
  EXPECT_EQ(bin->transform()->parent(), nullptr);
  EXPECT_FALSE(bin->isTrashBinPicked());
  Rigidbody* body = bin->GetComponent<Rigidbody>();
  EXPECT_FALSE(body->isKinematic);
  EXPECT_TRUE(body->useGravity);
  EXPECT_EQ(bin->gameObject()->layer, kInteractable);
  EXPECT_NEAR(Vector3::Distance(bin->transform()->position(), where), 0, 0.1f);
  NextPhysicsStep();
  EXPECT_GT(body->velocity().z, 1.0f);
  EXPECT_FALSE(Tween::IsTweening(bin->transform()));
}

TEST_F(TrashAndGarbage, TrashFliesIntoTheHeldDustbinAndCounts) {
  GameObject* trash = Trash("Trash", {0.6f, 0.05f, 1.5f});
  PickDustbin();
  LookAt(trash);
  ASSERT_TRUE(Shown(first));
  EXPECT_EQ(LabelOf(first), "PICK");
  Press(first);
  EXPECT_FALSE(Shown(first));
  EXPECT_EQ(first->button()->onClick.listenerCount(), 0);
  EXPECT_EQ(trash->layer, PhysicsPickup::kHeldLayer);
  EXPECT_EQ(trash->GetComponent<Rigidbody>(), nullptr);  // removed at the end of that frame
  Seconds(0.2);
  EXPECT_TRUE(bin->trashParticles->activeSelf() == false);
  Seconds(0.3);  // 0.5 s in: counted on arrival
  EXPECT_FALSE(trash->activeSelf());
  EXPECT_EQ(Count(0), 1);
  EXPECT_EQ(ui->taskUIList[0]->currentProgress, 1);
}

TEST_F(TrashAndGarbage, TwoTrashItemsInQuickSuccessionBothArrive) {
  // Side by side: the flights aim where the dustbin is when each starts, and it turns with the view.
  GameObject* a = Trash("A", {0.07f, 0.05f, 1.5f});
  GameObject* b = Trash("B", {-0.07f, 0.05f, 1.5f});
  PickDustbin();
  LookAt(a);
  Press(first);
  LookAt(b);
  Press(first);
  Seconds(0.6);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(Count(0), 2);
  EXPECT_TRUE(ui->taskUIList[0]->isCompleted);
}

TEST_F(TrashAndGarbage, TrashWithAnUnacceptedTagLandsButIsNeverCounted) {
  GameObject* odd = Trash("Odd", {0.5f, 0.05f, 1.5f}, "Untagged");
  PickDustbin();
  LookAt(odd);
  Press(first);
  Seconds(1.0);
  EXPECT_TRUE(odd->activeSelf());
  EXPECT_EQ(odd->layer, PhysicsPickup::kHeldLayer);
  EXPECT_EQ(Count(0), 0);
}

TEST_F(TrashAndGarbage, TrashWithoutTheDustbinAsksForItFirst) {
  GameObject* trash = Trash("Trash", {0, 0.05f, 2});
  Frames(2);
  LookAt(trash);
  Press(first);
  EXPECT_TRUE(ui->infoPanel->gameObject()->activeSelf());
  EXPECT_EQ(ui->infoText->text(), "Pick Dustbin First");
  EXPECT_TRUE(trash->activeSelf());
  EXPECT_EQ(trash->layer, kInteractable);
  EXPECT_NE(trash->GetComponent<Rigidbody>(), nullptr);
  EXPECT_TRUE(Shown(first)) << "the button stays wired to the same item";
  EXPECT_EQ(first->button()->onClick.listenerCount(), 1);
}

TEST_F(TrashAndGarbage, GarbageThrownIntoTheContainerCountsAndFreesTheHandsAtOnce) {
  GameObject* g = Garbage("G", {0, 0.15f, 2});
  Container({0, 1.2f, 3.6f}, {1.5f, 1.5f, 1.2f});
  Frames(2);
  LookAt(g);
  Press(first);
  LookForward();
  Seconds(0.5);
  Press(second);  // thrown forward along +z into the volume
  Seconds(0.4);
  EXPECT_FALSE(g->activeSelf());
  EXPECT_EQ(Count(1), 1);
  EXPECT_FALSE(gm->isPicked) << "well within the one-second release";
}

TEST_F(TrashAndGarbage, GarbageCarriedIntoTheContainerEndsTheHold) {
  GameObject* g = Garbage("G", {0, 0.15f, 2});
  Container({0, 1.6f, 2.5f}, {1, 1, 1});  // around the carry point
  Frames(2);
  LookAt(g);
  Press(first);
  LookForward();
  Seconds(1.0);
  EXPECT_FALSE(g->activeSelf());
  EXPECT_EQ(Count(1), 1);
  EXPECT_FALSE(gm->isPicked);
  EXPECT_EQ(pp->curObject.Get(), nullptr);
  EXPECT_EQ(pp->curBody.Get(), nullptr);
  EXPECT_FALSE(Shown(second)) << "no drop button bound to an item that is gone";
  EXPECT_FALSE(hud()->activeSelf());
  EXPECT_EQ(g->layer, kInteractable);
}

// [SECTION] the tag filter

struct TagCase {
  std::vector<std::string> strs;
  const char* tag;
  bool accepted;
};

struct TriggerTags : LevelFixture, ::testing::WithParamInterface<TagCase> {};

TEST_P(TriggerTags, AcceptOnlyListedTags) {
  const TagCase& c = GetParam();
  GameObject* vol = Box("Volume", {0, 1, 5}, {1, 1, 1}, 2, false);
  vol->GetComponent<BoxCollider>()->isTrigger = true;
  auto* te = vol->AddComponent<TriggerEvents>();
  te->strs = c.strs;
  int enters = 0, stays = 0, exits = 0;
  te->OnEnterTriggerEvent.AddListener([&] { ++enters; });
  te->OnStayTriggerEvent.AddListener([&] { ++stays; });
  te->OnExitTriggerEvent.AddListener([&] { ++exits; });
  GameObject* probe = Box("Probe", {0, 1, 8}, {0.2f, 0.2f, 0.2f}, 0, true);
  probe->tag = c.tag;
  probe->GetComponent<Rigidbody>()->useGravity = false;
  Frames(2);
  EXPECT_EQ(te->CheckTags(probe->GetComponent<BoxCollider>()), c.accepted);
  probe->GetComponent<Rigidbody>()->SetPosition({0, 1, 5});
  Seconds(0.2);
  probe->GetComponent<Rigidbody>()->SetPosition({0, 1, 8});
  Seconds(0.1);
  EXPECT_EQ(enters, c.accepted ? 1 : 0);
  EXPECT_EQ(stays > 0, c.accepted);
  EXPECT_EQ(exits, c.accepted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Triggers, TriggerTags,
                         ::testing::Values(TagCase{{}, "Trash", false}, TagCase{{"Trash"}, "Trash", true},
                                           TagCase{{"Garbage", "Trash"}, "Trash", true},
                                           TagCase{{"Garbage"}, "Trash", false},
                                           TagCase{{"Trash"}, "trash", false}));

}  // namespace
}  // namespace leveltest
