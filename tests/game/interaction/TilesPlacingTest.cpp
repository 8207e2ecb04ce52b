// Tile stacks laid on highlighted places by groups, and items placed on their targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelFixture.h"
#include "game/interaction/PlaceableItemTrigger.h"
#include "game/interaction/PlaceableItems.h"
#include "game/interaction/Tile.h"
#include "game/interaction/TileManager.h"
#include "game/interaction/TileTrigger.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace leveltest {
namespace {

using gametest::Frames;
using gametest::Seconds;

// [SECTION] tiling

struct Tiling : LevelFixture {
  TileManager* tiles = nullptr;
  // All places share this one object, so comparing sharedMaterial() with it shows whether a place
  // still has its highlight.
  std::shared_ptr<Material> highlight = Material::FromColor({0.2f, 0.8f, 1.0f}, "Unlit");
  // Handed to the manager as originalMaterial, the material a place wears once it is laid.
  std::shared_ptr<Material> laidTile = Material::FromColor({0.9f, 0.9f, 0.85f});
  GameObject* tileHud = nullptr;
  GameObject* patch = nullptr;

  void SetUp() override {
    // Has to come first: the steps below use managers, which belongs to the base fixture.
    LevelFixture::SetUp();
    // Goal 6 leaves room for several groups, and the second line keeps the level open whatever is
    // laid.
    AddTaskManager({Line(TaskMainEnum::TILES, 6), Line(TaskMainEnum::THROW_GARBAGE, 1)});
    tiles = managers->AddComponent<TileManager>();
    tiles->originalMaterial = laidTile;
    tileHud = GameObject::Create("TileHud");
    tileHud->SetActive(false);
    patch = GameObject::Create("Patch");
    patch->SetActive(false);
  }
  // A stack lying on the floor in front of the player.
  Tile* Stack(const std::string& name, Vector3 pos, int id = 1) {
    // The box is 0.12 high, so the tests put its centre at y 0.06 to rest it on the floor.
    GameObject* go = Box(name, pos, {0.4f, 0.12f, 0.4f}, kInteractable, true, 2);
    auto* t = go->AddComponent<Tile>();
    t->ID = id;
    // One hud and one patch serve all stacks, so the tests read them as the state of whichever
    // stack is held.
    t->hud = tileHud;
    t->patchToHighlight = patch;
    tiles->tiles.push_back(t);
    return t;
  }
  // A highlighted place: a flat trigger box on the floor with the highlight material.
  TileTrigger* Place(const std::string& name, Vector3 pos, TaskMainEnum kind = TaskMainEnum::TILES) {
    GameObject* go = Box(name, pos, {0.5f, 0.02f, 0.5f}, kInteractable, false);
    // A trigger does not block bodies, yet the pick ray must still be able to hit it, or the place
    // could not be addressed.
    go->GetComponent<BoxCollider>()->isTrigger = true;
    go->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Cube");
    go->AddComponent<MeshRenderer>()->SetMaterial(highlight);
    auto* t = go->AddComponent<TileTrigger>();
    t->taskMainEnum = kind;
    tiles->tileHighlighters.push_back(t);
    return t;
  }
  // Gives each place the whole list, itself included, so pressing at any of them lays the same set
  // in the same order. The lists are appended to, so a place passed in two calls would carry both
  // groups.
  static void Group(std::vector<TileTrigger*> places) {
    for (TileTrigger* p : places)
      for (TileTrigger* q : places) p->tilesHighlighters.push_back(q);
  }
  // Three signs must agree: the collider is off, so rays pass through, the renderer has a
  // material, and the place reports itself laid. Which material it has is not checked here.
  static bool Laid(TileTrigger* p) {
    return !p->GetComponent<BoxCollider>()->enabled() &&
           p->GetComponent<MeshRenderer>()->material() != nullptr && p->laid();
  }
  // A failed ASSERT leaves only this helper and the calling test runs on, so later failures in
  // that test may stem from a stack that was never picked.
  void PickStack(Tile* t) {
    LookAt(t->gameObject());
    ASSERT_TRUE(Shown(second));
    ASSERT_EQ(LabelOf(second), "PICK Tile");
    Press(second);
  }
  int Count(int line) { return tm->Line(line)->currentProgress; }
};

TEST_F(Tiling, HoldingAStackOverAPlaceOffersBothVerbsAndOnePressLaysTheGroup) {
  Tile* stack = Stack("Stack", {0, 0.06f, 1.2f});
  TileTrigger* a = Place("A", {-0.5f, 0.01f, 2.5f});
  TileTrigger* b = Place("B", {0, 0.01f, 2.5f});
  TileTrigger* c = Place("C", {0.5f, 0.01f, 2.5f});
  // Lies outside the group and one unit behind it, to show that laying stops at the group's list.
  TileTrigger* other = Place("Other", {0, 0.01f, 3.5f});
  Group({a, b, c});
  Group({other});
  Seconds(0.3);  // the panel is built
  PickStack(stack);
  EXPECT_TRUE(gm->isPicked);
  // The held layer replaces kInteractable while the stack is carried. Dropping restores it, laying
  // does not.
  EXPECT_EQ(stack->gameObject()->layer, PhysicsPickup::kHeldLayer);
  EXPECT_TRUE(tileHud->activeSelf());
  EXPECT_TRUE(patch->activeSelf());
  EXPECT_EQ(LabelOf(second), "DROP Tile");

  // The two buttons split the work: the first acts on the place in view, the second keeps the verb
  // of the held stack.
  LookAt(b->gameObject());
  ASSERT_TRUE(Shown(first)) << "a place is addressed while a stack is held";
  EXPECT_EQ(LabelOf(first), "PLACE TILE");
  EXPECT_TRUE(Shown(second));
  EXPECT_EQ(LabelOf(second), "DROP Tile");
  EXPECT_EQ(pp->curBody.Get(), stack->GetComponent<Rigidbody>()) << "the held body stays current";

  Press(first);
  // One press on B walks the list {a, b, c} and reports each entry, so the line goes from 0 to 3
  // of 6.
  EXPECT_EQ(Count(0), 3) << "one count per place of the group";
  EXPECT_EQ(ui->taskUIList[0]->taskProgressText->text(), "3/6");
  for (TileTrigger* p : {a, b, c}) {
    EXPECT_TRUE(Laid(p)) << p->gameObject()->name;
    // Compares the pointer, so this must be the very material given to the manager and not one
    // that looks alike.
    EXPECT_EQ(p->GetComponent<MeshRenderer>()->sharedMaterial(), laidTile);
  }
  EXPECT_FALSE(Laid(other));
  EXPECT_EQ(other->GetComponent<MeshRenderer>()->sharedMaterial(), highlight);
  EXPECT_EQ(tiles->LaidCount(), 3);

  // The stack is used up and the hands are free at once.
  EXPECT_FALSE(stack->gameObject()->activeSelf());
  // Layer 0 is not among the pick layers, so the used stack cannot be addressed again.
  EXPECT_EQ(stack->gameObject()->layer, 0);
  EXPECT_TRUE(stack->GetComponent<Rigidbody>()->isKinematic);
  EXPECT_FALSE(gm->isPicked);
  EXPECT_EQ(pp->curBody.Get(), nullptr);
  EXPECT_EQ(pp->curObject.Get(), nullptr);
  EXPECT_FALSE(Shown(first));
  // A listener left on the button would let the next press lay the group once more.
  EXPECT_EQ(first->button()->onClick.listenerCount(), 0);
  EXPECT_FALSE(tileHud->activeSelf());
  EXPECT_TRUE(patch->activeSelf()) << "laying leaves the patch as it was";
}

TEST_F(Tiling, AGroupReportsItsPlacesInArrayOrder) {
  // Two tiling places, then one of another kind: in order the tiling line (goal 2) completes
  // before the other; reversed, the other would complete first.
  tm->taskList[0].subTask = {Line(TaskMainEnum::TILES, 2), Line(TaskMainEnum::THROW_GARBAGE, 1)};
  std::vector<std::string> completed;
  // Listeners are added after subTask is replaced, because the assignment would discard those on
  // the old lines.
  tm->taskList[0].subTask[0].currentTaskCompleted.AddListener([&] { completed.push_back("tiles"); });
  tm->taskList[0].subTask[1].currentTaskCompleted.AddListener([&] { completed.push_back("other"); });
  Tile* stack = Stack("Stack", {0, 0.06f, 1.2f});
  TileTrigger* a = Place("A", {-0.5f, 0.01f, 2.5f});
  TileTrigger* b = Place("B", {0, 0.01f, 2.5f});
  TileTrigger* c = Place("C", {0.5f, 0.01f, 2.5f}, TaskMainEnum::THROW_GARBAGE);
  for (TileTrigger* p : {a, b, c}) p->tilesHighlighters = {a, b, c};
  // Each place is laid before it reports.
  std::vector<bool> laidAtReport;
  tm->taskList[0].subTask[1].currentTaskCompleted.AddListener([&] { laidAtReport.push_back(Laid(c)); });
  Seconds(0.3);
  PickStack(stack);
  // Aims at the last place of the list, so the order seen below can only come from the list and
  // not from the place that was pressed.
  LookAt(c->gameObject());
  Press(first);
  EXPECT_EQ(completed, (std::vector<std::string>{"tiles", "other"}));
  // The listener runs inside the third report, so a true value means C was already laid at that
  // moment. One entry also shows that it ran once.
  EXPECT_EQ(laidAtReport, std::vector<bool>{true});
}

TEST_F(Tiling, LaidPlacesAreNoLongerHitByThePickRay) {
  Tile* s1 = Stack("S1", {-0.3f, 0.06f, 1.2f});
  Tile* s2 = Stack("S2", {0.3f, 0.06f, 1.2f});
  TileTrigger* a = Place("A", {0, 0.01f, 2.5f});
  Group({a});
  Seconds(0.3);
  PickStack(s1);
  LookAt(a->gameObject());
  Press(first);
  ASSERT_TRUE(Laid(a));
  LookAt(a->gameObject());
  EXPECT_FALSE(Shown(first));
  RaycastHit hit;
  Transform* camT = cam->transform();
  // Casts along the camera's view on the pick layers alone. The disabled collider of the laid
  // place must leave nothing there to hit.
  EXPECT_FALSE(Physics::Raycast(Ray(camT->position(), camT->forward()), hit, 5, pp->pickLayer.value));
  // A second stack finds nothing to lay there.
  PickStack(s2);
  LookAt(a->gameObject());
  EXPECT_FALSE(Shown(first));
  // The second stack added nothing, so the count is still that of the first press.
  EXPECT_EQ(Count(0), 1);
}

TEST_F(Tiling, APlaceInTwoGroupsCountsAgainWithEachGroup) {
  Tile* s1 = Stack("S1", {-0.3f, 0.06f, 1.2f});
  Tile* s2 = Stack("S2", {0.3f, 0.06f, 1.2f});
  TileTrigger* a = Place("A", {-0.5f, 0.01f, 2.5f});
  TileTrigger* shared = Place("Shared", {0, 0.01f, 2.5f});
  TileTrigger* c = Place("C", {0.5f, 0.01f, 2.5f});
  // Written by hand because the two lists must differ. Shared gets no list of its own, since it is
  // never the place pressed.
  a->tilesHighlighters = {a, shared};
  c->tilesHighlighters = {shared, c};
  Seconds(0.3);
  PickStack(s1);
  LookAt(a->gameObject());
  Press(first);
  // No wait is needed here: laying frees the hands at once, while a drop blocks picking for a
  // second.
  PickStack(s2);
  LookAt(c->gameObject());
  Press(first);
  // Each press reports two places, 2 + 2 = 4, although only three different ones are laid.
  // Progress counts reports and LaidCount counts places, so the two may drift apart.
  EXPECT_EQ(Count(0), 4);
  EXPECT_EQ(tiles->LaidCount(), 3);
}

TEST_F(Tiling, AThrownStackStaysInTheSceneAndCanBePickedAgainAfterTheRelease) {
  Tile* stack = Stack("Stack", {0, 0.06f, 1.2f});
  Seconds(0.3);
  PickStack(stack);
  LookForward();
  Seconds(0.5);
  Press(second);  // DROP Tile
  EXPECT_FALSE(tileHud->activeSelf());
  EXPECT_FALSE(patch->activeSelf());
  // The layer returns with the drop itself. What still holds back a new pick is the release time,
  // not the layer.
  EXPECT_EQ(stack->gameObject()->layer, kInteractable);
  // Outlasts the one second of release, after which the stack can be addressed again.
  Seconds(1.5);
  ASSERT_TRUE(stack->gameObject()->activeSelf());
  EXPECT_FALSE(gm->isPicked);
  LookAt(stack->gameObject());
  EXPECT_TRUE(Shown(second));
  EXPECT_EQ(LabelOf(second), "PICK Tile");
}

// The release blocks bodies that could be picked but not places. At 0.9 s the second stack offers
// nothing while the place does, and another 0.2 s takes the time past the one second.
TEST_F(Tiling, WithinTheReleaseSecondAStackCannotBeAddressedButAPlaceCan) {
  Tile* s1 = Stack("S1", {0, 0.06f, 1.2f});
  Tile* s2 = Stack("S2", {0.6f, 0.06f, 1.2f});
  TileTrigger* a = Place("A", {0, 0.01f, 3.0f});
  Group({a});
  Seconds(0.3);
  PickStack(s1);
  LookForward();
  Press(second);
  Seconds(0.9);
  LookAt(s2->gameObject());
  EXPECT_FALSE(Shown(second)) << "still releasing";
  LookAt(a->gameObject());
  EXPECT_TRUE(Shown(first));
  Seconds(0.2);
  LookAt(s2->gameObject());
  EXPECT_TRUE(Shown(second));
}

TEST_F(Tiling, PlacingWithoutAStackAsksForOneAndCountsNothing) {
  TileTrigger* a = Place("A", {0, 0.01f, 2.5f});
  GameObject* g = Garbage("G", {0.8f, 0.15f, 2});  // a body that is no tile stack
  Group({a});
  Seconds(0.3);
  LookAt(a->gameObject());
  ASSERT_TRUE(Shown(first));
  // The button is offered even with empty hands. The refusal comes on the press, as a message,
  // with the place left unlaid.
  Press(first);
  EXPECT_EQ(Count(0), 0);
  EXPECT_FALSE(Laid(a));
  EXPECT_EQ(ui->infoText->text(), "Pick Tile First");
  Seconds(4);
  LookAt(g);
  // Garbage is picked with the first button, unlike stacks, which use the second. It gives the
  // player a current body that has no Tile.
  Press(first);  // garbage in hand
  LookAt(a->gameObject());
  Press(first);
  EXPECT_EQ(Count(0), 0);
  EXPECT_FALSE(Laid(a));
  EXPECT_TRUE(g->activeSelf());
  // A refused placing leaves the held body alone: the garbage is neither used up nor dropped.
  EXPECT_TRUE(gm->isPicked);
}

// [SECTION] placing

struct Placing : LevelFixture {
  GameObject* itemHud = nullptr;
  GameObject* marker = nullptr;
  void SetUp() override {
    LevelFixture::SetUp();
    // With goal 2 a single placement leaves the line open, and two complete it and the level.
    AddTaskManager({Line(TaskMainEnum::PLACEMENT, 2)});
    itemHud = GameObject::Create("ItemHud");
    itemHud->SetActive(false);
    marker = GameObject::Create("Marker");
    marker->SetActive(false);
  }
  PlaceableItems* Item(const std::string& name, Vector3 pos) {
    GameObject* go = Box(name, pos, {0.4f, 0.4f, 0.4f}, kInteractable, true, 3);
    auto* it = go->AddComponent<PlaceableItems>();
    it->hud = itemHud;
    it->highlighter = marker;
    // The outline shows that an item is in view. One test checks that placing leaves it as it was.
    AddOutline(go);
    return it;
  }
  // The target's own position and yaw are the pose the item takes over, so a test sets the
  // expected result here.
  PlaceableItemTrigger* Target(const std::string& name, Vector3 pos, float yaw) {
    GameObject* go = Box(name, pos, {0.5f, 0.5f, 0.5f}, kInteractable, false);
    go->transform()->SetRotation(Quaternion::Euler(0, yaw, 0));
    go->GetComponent<BoxCollider>()->isTrigger = true;
    return go->AddComponent<PlaceableItemTrigger>();
  }
  int Count() { return tm->Line(0)->currentProgress; }
};

TEST_F(Placing, AHeldItemSnapsOntoTheTargetCountsOneAndTheTargetGoes) {
  PlaceableItems* chair = Item("Chair", {0, 0.2f, 1.5f});
  // The yaw of 90 differs from the chair's own rotation, so a snap that copied only the position
  // would fail.
  PlaceableItemTrigger* spot = Target("Spot", {1.5f, 0.25f, 3.0f}, 90);
  Seconds(0.3);
  LookAt(chair->gameObject());
  EXPECT_TRUE(chair->GetComponent<Outline>()->enabled());
  ASSERT_EQ(LabelOf(second), "PICK Item");
  Press(second);
  EXPECT_TRUE(itemHud->activeSelf());
  EXPECT_TRUE(marker->activeSelf());
  EXPECT_EQ(chair->gameObject()->layer, PhysicsPickup::kHeldLayer);
  Seconds(0.3);
  LookAt(spot->gameObject());
  ASSERT_TRUE(Shown(first));
  EXPECT_EQ(LabelOf(first), "PLACE ITEM");
  EXPECT_EQ(LabelOf(second), "DROP Item");
  Press(first);

  Transform* t = chair->transform();
  // The item's centre goes to the target's centre. The chair is 0.4 high, so at y 0.25 its
  // underside hangs 0.05 above the floor, and only the kinematic body keeps it there.
  EXPECT_NEAR(Vector3::Distance(t->position(), {1.5f, 0.25f, 3.0f}), 0, 1e-4);
  EXPECT_NEAR(Quaternion::Angle(t->rotation(), Quaternion::Euler(0, 90, 0)), 0, 0.1f);
  EXPECT_EQ(Count(), 1);
  EXPECT_FALSE(spot->gameObject()->activeSelf());
  EXPECT_FALSE(Shown(first));
  EXPECT_EQ(first->button()->onClick.listenerCount(), 0);
  Rigidbody* body = chair->GetComponent<Rigidbody>();
  EXPECT_TRUE(body->isKinematic);
  EXPECT_EQ(chair->gameObject()->layer, 0);
  // The placed item must not stay attached to whoever carried it, or it would move along with the
  // player.
  EXPECT_EQ(t->parent(), nullptr);
  EXPECT_FALSE(gm->isPicked);
  EXPECT_EQ(pp->curBody.Get(), nullptr);
  EXPECT_EQ(pp->curObject.Get(), nullptr);

  // It stays there: kinematic, and no longer addressed (layer 0 is not on the pick layers).
  Seconds(1.0);
  EXPECT_NEAR(Vector3::Distance(t->position(), {1.5f, 0.25f, 3.0f}), 0, 1e-4);
  LookAt(chair->gameObject());
  // Checks the label and not whether the button is shown, as only the offer to pick this item is
  // ruled out.
  EXPECT_NE(LabelOf(second), "PICK Item");
}

// Placing works on the last item addressed, held or not. The lamp is only looked at, yet it moves
// to the target and counts one.
TEST_F(Placing, AnItemOnlyLookedAtIsPlacedJustTheSameWithItsOutlineAsItWas) {
  PlaceableItems* lamp = Item("Lamp", {-0.6f, 0.2f, 1.8f});
  PlaceableItemTrigger* spot = Target("Spot", {0.6f, 0.25f, 2.2f}, 0);
  Seconds(0.3);
  LookAt(lamp->gameObject());
  EXPECT_FALSE(gm->isPicked);
  LookAt(spot->gameObject());  // straight across: the lamp's no-hit callback never ran
  first->button()->Press();     // the click alone, before the next pick ray
  EXPECT_NEAR(Vector3::Distance(lamp->transform()->position(), {0.6f, 0.25f, 2.2f}), 0, 1e-4);
  EXPECT_EQ(Count(), 1);
  EXPECT_TRUE(lamp->GetComponent<Outline>()->enabled()) << "as it was when placed";
  EXPECT_FALSE(itemHud->activeSelf()) << "never held, never shown";
}

TEST_F(Placing, PlacingWithNothingAddressedAsksForAnItemAndCountsNothing) {
  PlaceableItemTrigger* spot = Target("Spot", {0, 0.25f, 2.2f}, 0);
  Seconds(0.3);
  LookAt(spot->gameObject());
  ASSERT_TRUE(Shown(first));
  Press(first);
  EXPECT_EQ(Count(), 0);
  // A target goes only when an item is placed on it. Hiding it on a refused press would leave the
  // line impossible to finish.
  EXPECT_TRUE(spot->gameObject()->activeSelf());
  EXPECT_EQ(ui->infoText->text(), "Pick Item First");
}

TEST_F(Placing, AThrownItemLeavesItsTargetWaitingAndCanBePickedAgain) {
  PlaceableItems* box = Item("Box", {0, 0.2f, 1.5f});
  PlaceableItemTrigger* spot = Target("Spot", {2.0f, 0.25f, 2.0f}, 0);
  Seconds(0.3);
  LookAt(box->gameObject());
  Press(second);
  LookForward();
  Seconds(0.5);
  Press(second);  // DROP Item
  EXPECT_FALSE(itemHud->activeSelf());
  EXPECT_FALSE(marker->activeSelf());
  EXPECT_EQ(box->gameObject()->layer, kInteractable);
  // The drop hands the item back to physics, where placing would have made it kinematic.
  EXPECT_FALSE(box->GetComponent<Rigidbody>()->isKinematic);
  Seconds(1.5);
  // Throwing the item away is no placement: the target waits and the line stays at 0.
  EXPECT_TRUE(spot->gameObject()->activeSelf());
  EXPECT_EQ(Count(), 0);
  LookAt(box->gameObject());
  EXPECT_EQ(LabelOf(second), "PICK Item");
}

TEST_F(Placing, TwoTargetsOfOneKindCountOnTheSameLine) {
  PlaceableItems* a = Item("A", {-0.5f, 0.2f, 1.5f});
  PlaceableItems* b = Item("B", {0.5f, 0.2f, 1.5f});
  PlaceableItemTrigger* ta = Target("TA", {-1.0f, 0.25f, 3.0f}, 0);
  PlaceableItemTrigger* tb = Target("TB", {1.0f, 0.25f, 3.0f}, 0);
  Seconds(0.3);
  // The second round starts right after the first placement, with no release wait, so it also
  // shows that placing frees the hands at once.
  for (auto [item, target] : {std::pair{a, ta}, std::pair{b, tb}}) {
    LookAt(item->gameObject());
    Press(second);
    Seconds(0.3);
    LookAt(target->gameObject());
    Press(first);
  }
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(ui->taskUIList[0]->isCompleted);
  // The second placement fills the only line, 2 of 2, which starts the 2.1 s wait for the result
  // image. 2.2 s is just past it.
  Seconds(2.2);
  EXPECT_TRUE(tm->resultImg->activeSelf());
}

}  // namespace
}  // namespace leveltest
