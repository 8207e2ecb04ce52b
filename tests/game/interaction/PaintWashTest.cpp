// Painting walls, washing surfaces, the fill gauge and the collider tool, on a level built in code.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "game/flow/DataManager.h"
#include "game/interaction/Filler.h"
#include "game/interaction/GenerateColliders.h"
#include "game/interaction/MeshData.h"
#include "game/interaction/PaintTrigger.h"
#include "game/interaction/PaintWall.h"
#include "game/interaction/TotalPaintables_.h"
#include "platform/paint/ChannelCounter.h"
#include "platform/paint/PaintableMesh.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tween.h"

namespace leveltest {
namespace {

using gametest::Frames;
using gametest::Seconds;

// A 1000 x 1 mask: n covered texels are n tenths of a percent.
struct Surface {
  GameObject* go = nullptr;
  PaintableTexture* tex = nullptr;
  ChannelCounter* counter = nullptr;
  // Makes the first `covered` texels opaque and the rest clear, then counts again.
  void Cover(int covered) {
    // Four bytes per texel with alpha last, hence i * 4 + 3. The loop bound is fixed, so the mask
    // must have the 1000 texels that MakeSurface asks for.
    auto& px = tex->mask()->pixels();
    for (int i = 0; i < 1000; ++i) px[i * 4 + 3] = i < covered ? 255 : 0;
    // The pixels were written directly, so the count is refreshed here instead of being left to
    // the counter's own timing.
    counter->Recount();
  }
};

Surface MakeSurface(GameObject* go) {
  Surface s;
  s.go = go;
  // Lifecycle callbacks are held back until the size, colour and interval are set, so the
  // components do not start with their default values.
  GameObject::SuspendLifecycle();
  go->AddComponent<PaintableMesh>();
  s.tex = go->AddComponent<PaintableTexture>();
  s.tex->width = 1000;
  s.tex->height = 1;
  s.tex->fillColor = {0.5f, 0.5f, 0.5f, 1};
  s.counter = go->AddComponent<ChannelCounter>();
  s.counter->interval = 0;
  GameObject::ResumeLifecycle(go);
  return s;
}

// One wall straight ahead of the camera, a roller object and the total that watches the wall's
// counter. The wall is centred at eye height with its front face at z = 2.95, so LookForward
// addresses it.
struct Painting : LevelFixture {
  TotalPaintables_* total = nullptr;
  PaintTrigger* trigger = nullptr;
  Surface wall;
  GameObject* tool = nullptr;
  std::shared_ptr<Material> clean = Material::FromColor({0.2f, 0.6f, 0.7f});
  int completions = 0;

  void SetUp() override {
    LevelFixture::SetUp();
    // The goal of this line and totalPercentageToGain below are both 90, so the line ticks in the
    // same frame as the total completes.
    SubTask line = Line(TaskMainEnum::PAINTING, 90, true);
    line.taskDescription = "Paint The Walls";
    // The painting line has to stay first, because PaintLine() reads index 0. The trash line gets
    // no progress here and keeps the list from being finished.
    AddTaskManager({line, Line(TaskMainEnum::TRASH_BIN, 2)});
    GameObject* go = Box("Wall", {0, 1.6f, 3}, {4, 2.5f, 0.1f}, kInteractable, true);
    // Kinematic, so the wall stays where it is while still having a body for the pickup to
    // address.
    go->GetComponent<Rigidbody>()->isKinematic = true;
    go->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Cube");
    go->AddComponent<MeshRenderer>()->materials = {Material::FromColor({0.8f, 0.8f, 0.7f})};
    wall = MakeSurface(go);
    tool = GameObject::Create("Roller");
    total = managers->AddComponent<TotalPaintables_>();
    total->counters = {wall.counter};
    total->cleanedMat = clean;
    total->totalPercentageToGain = 90;
    // Capturing this is fine because TearDown shuts the engine down before the fixture object is
    // destroyed.
    total->On_Complete.AddListener([this] { ++completions; });
    trigger = go->AddComponent<PaintTrigger>();
    trigger->mesh = tool->transform();
    trigger->totalPaintables_ = total;
    Frames(1);
  }
  // A failed ASSERT returns from this helper but not from the test that called it.
  void StartPainting() {
    LookForward();
    ASSERT_TRUE(Shown(second));
    ASSERT_EQ(LabelOf(second), "Start Paint");
    Press(second);
    ASSERT_TRUE(trigger->isPainting);
  }
  // A reference to the live line, so a later read sees the current progress.
  SubTask& PaintLine() { return *tm->Line(0); }
};

TEST_F(Painting, CoverageIsTheShareOfTexelsNoLongerCoveredInWholePercent) {
  total->totalPercentageToGain = 101;  // never finishes here
  // Totals are summed after the first second; 1.1 s gets past that point.
  Seconds(1.1);
  ASSERT_TRUE(total->totalsKnown());
  ASSERT_EQ(total->totalCounter, 1000);
  // The remaining share is cut to a whole percent and taken from 100. With 109 covered, 10.9
  // becomes 10 and gives 90; with 505, 50.5 becomes 50 and gives 50.
  struct Case {
    int covered;
    float painted;
  } cases[] = {{1000, 0}, {500, 50}, {505, 50}, {490, 51}, {109, 90}, {0, 100}};
  for (const Case& c : cases) {
    wall.Cover(c.covered);
    // Called directly, so the value is checked without waiting for a frame.
    total->Divider(wall.counter);
    EXPECT_EQ(total->currentPaintVal, c.painted) << c.covered << " covered";
  }
  EXPECT_EQ(completions, 0);
}

TEST_F(Painting, TheGoalFinishesOnTheFirstFrameItIsReachedAndTheLineHearsItThen) {
  Seconds(1.1);
  StartPainting();
  EXPECT_EQ(LabelOf(second), "Stop Paint");
  EXPECT_TRUE(tool->activeSelf());
  // 110 of 1000 is 11 percent left, one short of the goal: progress is reported, but nothing
  // completes.
  wall.Cover(110);  // 89% painted
  Frames(1);
  EXPECT_EQ(PaintLine().currentProgress, 89);
  EXPECT_FALSE(ui->taskUIList[0]->isCompleted);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(wall.go->GetComponent<BoxCollider>()->enabled());

  // The goal is inclusive. Within this one frame the line is ticked, the event fires, the collider
  // goes off, the tool hides and the material is swapped.
  wall.Cover(100);  // 90%
  Frames(1);
  EXPECT_EQ(total->currentPaintVal, 90);
  EXPECT_EQ(PaintLine().currentProgress, 90);
  EXPECT_TRUE(ui->taskUIList[0]->isCompleted);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(wall.go->GetComponent<BoxCollider>()->enabled());
  EXPECT_FALSE(tool->activeSelf());
  EXPECT_EQ(wall.go->GetComponent<MeshRenderer>()->material(), clean.get());
  // The ray now passes through the wall: nothing is addressed, nothing more is reported.
  Frames(2);
  // The count stays at one although the coverage still meets the goal.
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(Shown(first));
}

TEST_F(Painting, NothingIsFinishedBeforeTheTotalsAreKnown) {
  // Within the first second the totals are still 0; a division by them must not read as 100%.
  Frames(10);
  // Ten frames are well inside the first second, so painting starts while the total is still 0.
  ASSERT_FALSE(total->totalsKnown());
  StartPainting();
  // 60 percent is painted by now, yet both values have to read 0 until the total exists.
  wall.Cover(400);
  Frames(5);
  EXPECT_EQ(total->currentPaintVal, 0);
  EXPECT_EQ(PaintLine().currentProgress, 0);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(wall.go->GetComponent<BoxCollider>()->enabled());
  // Once summed, what was painted meanwhile counts.
  Seconds(1);
  EXPECT_TRUE(total->totalsKnown());
  // 400 covered leaves 40 percent, and 100 - 40 = 60. The mask was not touched again, so the
  // earlier work was kept.
  EXPECT_EQ(total->currentPaintVal, 60);
  EXPECT_EQ(PaintLine().currentProgress, 60);
}

TEST_F(Painting, StopLeavesAnUnboundButtonAndLookingAwayKeepsPainting) {
  Seconds(1.1);
  StartPainting();
  Frames(3);
  // Kept to show that the tool stops exactly here while the ray hits nothing, although painting
  // stays on.
  Vector3 toolAt = tool->transform()->position();
  EXPECT_GT(toolAt.z, 1.0f);  // on its way to the point looked at
  LookAway();
  Frames(2);
  EXPECT_TRUE(trigger->isPainting);
  EXPECT_EQ(tool->transform()->position(), toolAt);
  LookForward();
  EXPECT_EQ(LabelOf(second), "Stop Paint");  // offered again after the look away
  Press(second);  // Stop Paint
  EXPECT_FALSE(trigger->isPainting);
  EXPECT_FALSE(tool->activeSelf());
  // Between the stop and the next frame's wiring the label stays but nothing is bound.
  trigger->PICK();
  trigger->DROP();
  EXPECT_EQ(LabelOf(second), "Stop Paint");
  EXPECT_EQ(second->button()->onClick.listenerCount(), 0);
  // The wall is still in view, so the next frame wires the button for a new start.
  Frames(1);
  EXPECT_EQ(LabelOf(second), "Start Paint");
}

TEST_F(Painting, ScriptsStatusSwitchesEverySurfacesPaintingComponents) {
  // The total lists just the counter, but the call also has to reach the texture and the mesh
  // component on the same object.
  total->ScriptsStatus(false);
  EXPECT_FALSE(wall.counter->enabled());
  EXPECT_FALSE(wall.tex->enabled());
  EXPECT_FALSE(wall.go->GetComponent<PaintableMesh>()->enabled());
  total->ScriptsStatus(true);
  EXPECT_TRUE(wall.counter->enabled());
  EXPECT_TRUE(wall.tex->enabled());
  EXPECT_TRUE(wall.go->GetComponent<PaintableMesh>()->enabled());
}

TEST_F(Painting, TheRollerRidesAtTheBrushPointAndTheWallCannotBeAddressedWhileHeld) {
  GameObject* target = GameObject::Create("PaintBrushTarget");
  // The target hangs from the camera at a fixed offset. Once picked, the roller has the same
  // parent, so its local position can be compared with that offset directly.
  target->transform()->SetParent(cam->transform(), false);
  target->transform()->SetLocalPosition({0.3f, -0.4f, 0.7f});
  cm->paintBrusTarget = target->transform();
  GameObject* rollerGo = Box("RollerTool", {0, 0.2f, 1.5f}, {0.3f, 0.1f, 0.1f}, kInteractable, true);
  auto* roller = rollerGo->AddComponent<PaintWall>();
  Frames(1);
  LookAt(rollerGo);
  ASSERT_EQ(LabelOf(second), "PICK TRASH");
  Press(second);
  // Gives the roller time to travel to the brush point before its position is checked.
  Seconds(0.5);
  EXPECT_TRUE(roller->isPaintBrusPicked);
  EXPECT_EQ(rollerGo->transform()->parent(), cam->transform());
  EXPECT_NEAR(Vector3::Distance(rollerGo->transform()->localPosition(), {0.3f, -0.4f, 0.7f}), 0, 1e-3f);
  EXPECT_EQ(LabelOf(second), "DROP TRASH");
  LookForward();  // the wall: held, so not addressed
  // If the wall were addressed, this label would have changed to "Start Paint".
  EXPECT_EQ(LabelOf(second), "DROP TRASH");
  Press(second);
  EXPECT_FALSE(roller->isPaintBrusPicked);
  // Dropping detaches the roller from the camera and leaves it at the root of the scene.
  EXPECT_EQ(rollerGo->transform()->parent(), nullptr);
}

// [SECTION] washing

struct Washing : LevelFixture {
  DataManager* dm = nullptr;
  std::shared_ptr<Material> clean = Material::FromColor({1, 1, 1});
  void SetUp() override {
    LevelFixture::SetUp();
    GameObject* d = GameObject::Create("Data");
    // The object is inactive while the component is added, so the default data is in place before
    // activation starts the manager.
    d->SetActive(false);
    dm = d->AddComponent<DataManager>();
    dm->m_DefaultData = std::make_shared<DefaultData>();
    d->SetActive(true);
  }
  // Kept behind a unique_ptr so that its address stays fixed: the completion listener holds a raw
  // pointer to it and counts into events.
  struct Washable {
    Surface s;
    MeshData* data = nullptr;
    int events = 0;
  };
  std::unique_ptr<Washable> MakeWashable(int layer = kInteractable) {
    auto w = std::make_unique<Washable>();
    GameObject* go = Box("Window", {0, 1.5f, 3}, {1, 1, 0.05f}, layer, false);
    go->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Cube");
    auto dirty = Material::FromColor({0.4f, 0.3f, 0.2f});
    // Three slots, so a test can tell whether the clean material replaced all of them or just the
    // first.
    go->AddComponent<MeshRenderer>()->materials = {dirty, dirty, dirty};
    w->s = MakeSurface(go);
    // A second suspension, since MakeSurface has already resumed the object; MeshData must not
    // start before its counters and threshold are set.
    GameObject::SuspendLifecycle();
    w->data = go->AddComponent<MeshData>();
    w->data->channelCounters = {w->s.counter};
    w->data->channelCounter = w->s.counter;
    // This is the dirt that may remain, not the share washed: the surface is done at 10 percent or
    // less.
    w->data->completionPercentage = 10;
    w->data->cleanedMaterial = clean;
    w->data->layerIndex = layer;
    GameObject::ResumeLifecycle(go);
    Washable* raw = w.get();
    w->data->taskCompletedEvent.AddListener([raw] { ++raw->events; });
    return w;
  }
};

TEST_F(Washing, TheSurfaceIsFinishedWhenTheRemainingDirtFallsToItsThreshold) {
  // The remaining share is cut to a whole percent before the comparison: 110 gives 11 and is too
  // much, while 109 gives 10.9, cut to 10, and passes.
  struct Case {
    int covered;  // of 1000
    bool finished;
  } cases[] = {{110, false}, {100, true}, {109, true}, {5, true}};
  for (const Case& c : cases) {
    auto w = MakeWashable();
    Frames(1);
    w->s.Cover(c.covered);
    // Even 5 of 1000 must not finish the surface yet, because the first check comes after one
    // second. The next wait brings the time to 1.1 s.
    Seconds(0.5);
    EXPECT_FALSE(w->data->isTaskCompleted) << "checked before its first second";
    Seconds(0.6);
    EXPECT_EQ(w->data->isTaskCompleted, c.finished) << c.covered;
    EXPECT_EQ(w->events, c.finished ? 1 : 0);
    EXPECT_EQ(w->s.go->layer, c.finished ? MeshData::kFinishedLayer : kInteractable);
    // Clears the spot for the next window, and removes the listener's owner before the Washable it
    // points to is freed.
    GameObject::DestroyImmediate(w->s.go);
  }
}

TEST_F(Washing, AWashedSurfaceSavesOnceAndTakesTheCleanMaterialEverywhereASkippedOneNeither) {
  auto w = MakeWashable();
  Seconds(1.1);
  // Compared by address only. Saving replaces the record object, so a changed pointer shows a save
  // and an unchanged one shows none.
  auto* record = dm->Data.get();
  w->s.Cover(50);
  // The first second has passed, so a single frame is enough for 5 percent of dirt to be noticed.
  Frames(1);
  ASSERT_TRUE(w->data->isTaskCompleted);
  EXPECT_NE(dm->Data.get(), record);  // written and read back
  record = dm->Data.get();
  Frames(5);
  EXPECT_EQ(dm->Data.get(), record);  // once
  for (auto& m : w->s.go->GetComponent<MeshRenderer>()->materials) EXPECT_EQ(m.get(), clean.get());
  EXPECT_FALSE(w->data->CanShowSkip());
  // Skipping it now does nothing.
  w->data->Skip_WashAble();
  // The event has fired for the wash already, and a skip afterwards must not fire it again.
  EXPECT_EQ(w->events, 1);

  auto k = MakeWashable();
  Material* dirty = k->s.go->GetComponent<MeshRenderer>()->material();
  Frames(1);
  EXPECT_TRUE(k->data->CanShowSkip());
  // Skipping completes the task and fires the event at once, without waiting for the first check.
  k->data->Skip_WashAble();
  EXPECT_TRUE(k->data->isTaskCompleted);
  EXPECT_FALSE(k->data->CanShowSkip());
  EXPECT_EQ(k->events, 1);
  // Runs past the time of the first check, to show that a skipped surface is not saved, cleaned or
  // moved to the finished layer later on.
  Seconds(1.2);
  EXPECT_EQ(dm->Data.get(), record);  // no save
  EXPECT_EQ(k->s.go->GetComponent<MeshRenderer>()->material(), dirty);
  EXPECT_EQ(k->s.go->layer, kInteractable);
  k->data->Skip_WashAble();
  EXPECT_EQ(k->events, 1);
}

TEST_F(Washing, MadeUnavailableAndAvailableAgainItGetsItsStartLayerBack) {
  // A start layer other than the fixture's usual 9, so that restoring a fixed default would be
  // noticed.
  auto w = MakeWashable(12);
  Frames(1);
  w->data->ThisTaskAvailableToPerform(false);
  EXPECT_EQ(w->s.go->layer, 27);
  // layerIndex is overwritten as well, so the start layer has to be remembered somewhere else for
  // the next call to bring back 12.
  EXPECT_EQ(w->data->layerIndex, 27);
  w->data->ThisTaskAvailableToPerform(true);
  EXPECT_EQ(w->s.go->layer, 12);
}

TEST_F(Washing, ACounterWithNothingMonitoredNeverFinishesTheSurface) {
  auto w = MakeWashable();
  w->data->channelCounter = nullptr;
  // Opened before the wait so that it catches the message logged when the check comes due after
  // one second.
  gametest::LogCapture log;
  Seconds(1.5);
  EXPECT_FALSE(w->data->isTaskCompleted);
  EXPECT_TRUE(log.Has("monitors no texels"));
}

// [SECTION] the fill gauge

struct Gauge : LevelFixture {
  Filler* filler = nullptr;
  Image* image = nullptr;
  GameObject* gaugeGo = nullptr;
  void SetUp() override {
    LevelFixture::SetUp();
    GameObject* canvas = GameObject::Find("Canvas");
    // Hidden on creation: activating the object is what starts the fill, so a test can prepare its
    // scene first.
    gaugeGo = Ui("Gauge", canvas, false);
    image = gaugeGo->AddComponent<Image>();
    image->fillAmount = 0;
    filler = gaugeGo->AddComponent<Filler>();
    filler->filler = image;
    // Added to the projected screen position of the target, so the gauge sits 10 right of that
    // point and differs by 20 in y.
    filler->fillerOffset = {10, 20};
    // Turns the camera without running a frame, unlike LookForward().
    cam->transform()->SetRotation(Quaternion::identity());
  }
};

TEST_F(Gauge, ShownItFillsInOneSecondThenHandsOverTheBodyLookedAt) {
  GameObject* washer = Box("Washer", {0, 1.6f, 2}, {0.3f, 0.3f, 0.3f}, kInteractable, true);
  washer->GetComponent<Rigidbody>()->isKinematic = true;
  LookAt(washer);
  // The gauge hands over whatever body the pickup addresses, so this must be the washer before the
  // fill begins.
  ASSERT_EQ(pp->curBody.Get(), washer->GetComponent<Rigidbody>());
  // The target position is set before activation, so the gauge has it from its first frame.
  filler->AssignFillerData(washer->transform()->position());
  gaugeGo->SetActive(true);
  Seconds(0.5);
  EXPECT_NEAR(image->fillAmount, 0.5f, 0.03f);
  Vector3 s = cam->WorldToScreenPoint(filler->targetPos);
  EXPECT_NEAR(gaugeGo->transform()->position().x, s.x + 10, 0.5f);
  EXPECT_NEAR(gaugeGo->transform()->position().y, s.y + 20, 0.5f);
  EXPECT_FALSE(gm->isPicked);
  // 1.05 s in total, just past the end of the fill. The washer is then held, and the gauge has
  // hidden itself and reset its fill for the next use.
  Seconds(0.55);
  EXPECT_TRUE(gm->isPicked);
  EXPECT_EQ(pp->curObject.Get(), washer);
  EXPECT_FALSE(gaugeGo->activeSelf());
  EXPECT_EQ(image->fillAmount, 0);
}

TEST_F(Gauge, HidingItStopsEveryRunningTweenWhereItIs) {
  GameObject* flying = GameObject::Create("Flying");
  // A tween that has nothing to do with the gauge, with 1.5 s still to run when the gauge is
  // hidden.
  Tween::Move(flying->transform(), {10, 0, 0}, 2);
  gaugeGo->SetActive(true);
  Seconds(0.5);
  gaugeGo->SetActive(false);
  float x = flying->transform()->position().x;
  // Wide bounds: they show that the move was under way but not finished, without assuming an
  // easing curve.
  EXPECT_GT(x, 0.5f);
  EXPECT_LT(x, 9.5f);
  // Zero covers both the gauge's own fill and the unrelated move.
  EXPECT_EQ(Tween::ActiveCount(), 0u);
  EXPECT_EQ(image->fillAmount, 0);
  // The total of 1.1 s exceeds the length of the fill, so isPicked staying false proves that the
  // cancelled fill did not complete late.
  Seconds(0.6);
  EXPECT_EQ(flying->transform()->position().x, x);
  EXPECT_FALSE(gm->isPicked);
}

// [SECTION] the collider tool

TEST_F(LevelFixture, TheColliderToolAddsMissingMeshCollidersOrRemovesThemThenItself) {
  GameObject* root = GameObject::Create("Furniture");
  // Makes a child with a mesh and a renderer. The three variants cover a mesh without a collider,
  // one that already has a collider and one that is inactive; just the first should receive a
  // MeshCollider.
  auto meshy = [&](const std::string& n, bool withCollider, bool active = true) {
    GameObject* g = GameObject::Create(n);
    g->transform()->SetParent(root->transform(), false);
    g->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Cube");
    g->AddComponent<MeshRenderer>();
    if (withCollider) g->AddComponent<BoxCollider>();
    g->SetActive(active);
    return g;
  };
  GameObject* table = meshy("Table", false);
  GameObject* chair = meshy("Chair", true);
  GameObject* hidden = meshy("Hidden", false, false);
  gametest::LogCapture log;
  root->AddComponent<GenerateColliders>()->GanerateColliders();
  EXPECT_NE(table->GetComponent<MeshCollider>(), nullptr);
  EXPECT_EQ(chair->GetComponent<MeshCollider>(), nullptr);
  EXPECT_EQ(hidden->GetComponent<MeshCollider>(), nullptr);
  EXPECT_TRUE(log.Has("Add MeshCollider To Object Named Table"));
  EXPECT_FALSE(log.Has("Chair"));
  // The tool removes its own component after a run, which is why the later runs each add a new
  // one.
  EXPECT_EQ(root->GetComponent<GenerateColliders>(), nullptr);
  // Again on a tree where every mesh has one: nothing added, the tool still goes.
  log.lines.clear();
  root->AddComponent<GenerateColliders>()->GanerateColliders();
  EXPECT_TRUE(log.lines.empty() || !log.Has("Add MeshCollider"));
  EXPECT_EQ(root->GetComponent<GenerateColliders>(), nullptr);
  // The chair now has two colliders of different types, so removal must not stop after the first
  // or handle mesh colliders alone.
  chair->AddComponent<SphereCollider>();
  root->AddComponent<GenerateColliders>()->RemoveColliders();
  // Asking for the base type Collider covers box, sphere and mesh colliders in one check.
  EXPECT_EQ(table->GetComponent<Collider>(), nullptr);
  EXPECT_EQ(chair->GetComponent<Collider>(), nullptr);
  EXPECT_EQ(root->GetComponent<GenerateColliders>(), nullptr);
}

}  // namespace
}  // namespace leveltest
