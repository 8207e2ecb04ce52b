/*
 * Builds a fresh engine, an empty scene and the same small level before a test, and shuts the
 * engine down after it. SetUp fills the public pointers, and the builders and helpers further down
 * work through them, so a test can add interactables, aim the camera, press a button and read the
 * result. A task manager is optional; when a test wants the bin registered with it, AddTaskManager
 * has to run before Dustbin. The look and press helpers run one frame themselves, so the state
 * read after them already reflects the new aim or press.
 */
#pragma once
// A small level built in code: the three managers, the two context buttons, the prompt, a task
// panel with rows, a camera with the pickup looking down +z from eye height, and builders for the
// interactables. Layers as the project has them: 9 interactable (pick), 10 obstacle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/CameraManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/UIManager.h"
#include "game/interaction/ActionBtn.h"
#include "game/interaction/GarbageTrashTrigger.h"
#include "game/interaction/Garbage_Item.h"
#include "game/interaction/PhysicsPickup.h"
#include "game/interaction/TaskManager.h"
#include "game/interaction/TaskUIData.h"
#include "game/interaction/TrashBin.h"
#include "game/interaction/TrashBinTrigger.h"
#include "game/interaction/Trash_Item.h"
#include "game/support/GameTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Outline.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace leveltest {

using namespace eng;

// These are layer indices, not masks: objects take them as they are, while the pickup's masks need
// them shifted, as in 1 << 9 = 512.
constexpr int kInteractable = 9;
constexpr int kObstacle = 10;
// Local to the player, who is created without a position of its own. Targets placed at y = 1.6 are
// therefore met by a level ray.
const Vector3 kEye{0, 1.6f, 0};

// The pointers are plain observers of scene objects: the fixture deletes none of them, and they
// are not to be used once TearDown has run.
struct LevelFixture : ::testing::Test {
  GameManager* gm = nullptr;
  UIManager* ui = nullptr;
  CameraManager* cm = nullptr;
  // Stays null until a test calls AddTaskManager.
  TaskManager* tm = nullptr;
  Camera* cam = nullptr;
  PhysicsPickup* pp = nullptr;
  ActionBtn* first = nullptr;
  ActionBtn* second = nullptr;
  GameObject* player = nullptr;
  GameObject* managers = nullptr;

  // Derived fixtures call this before their own setup, since they attach to the managers, canvas
  // and camera made here.
  void SetUp() override {
    gametest::FreshEngine(::testing::UnitTest::GetInstance()->current_test_info()->name());
    SceneManager::CreateEmptyScene("Level");
    BuildLevel();
  }
  void TearDown() override { Engine::Shutdown(); }

  // A null parent leaves the object at the root, as for the canvas. The object must be created
  // with a RectTransform, because the cast below is unchecked.
  static GameObject* Ui(const std::string& name, GameObject* parent, bool active = true) {
    GameObject* go = GameObject::CreateWith<RectTransform>(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    static_cast<RectTransform*>(go->transform())->SetSizeDelta({200, 60});
    go->SetActive(active);
    return go;
  }
  static Text* Label(const std::string& name, GameObject* parent) {
    return Ui(name, parent)->AddComponent<Text>();
  }
  ActionBtn* ContextButton(const std::string& name, GameObject* canvas) {
    // Created inactive, so Shown() is false until something activates the button.
    GameObject* b = Ui(name, canvas, false);
    b->AddComponent<Image>();
    b->AddComponent<Button>();
    auto* ab = b->AddComponent<ActionBtn>();
    ab->text_Child = Label("Label", b);
    return ab;
  }

  // The UI and the camera come first because the managers at the end are wired to them. All of it
  // happens before a frame runs.
  void BuildLevel() {
    GameObject* canvas = Ui("Canvas", nullptr);
    canvas->AddComponent<Canvas>();
    first = ContextButton("ItemPickDropBtn", canvas);
    second = ContextButton("TrashbinPickAndDropBtn", canvas);
    GameObject* info = Ui("InfoPanel", canvas, false);
    Text* infoText = Label("InfoText", info);
    GameObject* panel = Ui("TaskPanel", canvas, false);
    GameObject* complete = Ui("CompletePanel", canvas, false);

    // Centred at -0.05 with a height of 0.1, so its top face lies at y = 0 and a 0.3 cube placed
    // at y = 0.15 just rests on it.
    GameObject* floor = Box("Floor", {0, -0.05f, 0}, {40, 0.1f, 40}, kObstacle, false);
    (void)floor;

    player = GameObject::Create("Player");
    GameObject* camObj = GameObject::Create("Main Camera");
    camObj->transform()->SetParent(player->transform(), false);
    camObj->transform()->SetLocalPosition(kEye);
    cam = camObj->AddComponent<Camera>();
    pp = camObj->AddComponent<PhysicsPickup>();
    // The two masks share no layer, so a picked item cannot count as its own obstacle. A test that
    // wants overlapping masks overwrites them.
    pp->pickLayer = LayerMask(1 << kInteractable);
    pp->obstacleLayerMask = LayerMask(1 << kObstacle);
    // Both way-points are children of the camera, so they follow the view as it turns.
    GameObject* m0 = GameObject::Create("DustbinPoint0");
    m0->transform()->SetParent(camObj->transform(), false);
    m0->transform()->SetLocalPosition({0.3f, -0.8f, 0.8f});
    GameObject* m1 = GameObject::Create("DustbinPoint1");
    m1->transform()->SetParent(camObj->transform(), false);
    m1->transform()->SetLocalPosition({0.45f, -0.55f, 1.0f});

    managers = GameObject::Create("Managers");
    gm = managers->AddComponent<GameManager>();
    gm->player = player->transform();
    cm = managers->AddComponent<CameraManager>();
    cm->cam = cam;
    cm->dustbinTweenTarget = {m0->transform(), m1->transform()};
    // One default entry per way-point, keeping this list as long as dustbinTweenTarget.
    cm->dustbinPath = {{}, {}};
    ui = managers->AddComponent<UIManager>();
    ui->itemPickDropBtn = first;
    ui->trashbinPickAndDropBtn = second;
    ui->infoPanel = info->transform();
    ui->infoText = infoText;
    ui->taskMainPanel = panel;
    ui->completePanel = complete;
    // Rows are pushed in order, so taskUIList[0] shows the first task line. They start hidden, and
    // three exist, so a test should not need more lines than that.
    for (int i = 0; i < 3; ++i) {
      GameObject* row = Ui("Row" + std::to_string(i + 1), panel, false);
      auto* r = row->AddComponent<TaskUIData>();
      r->taskDescriptionText = Label("Description", row);
      r->taskProgressText = Label("Progress", row);
      GameObject* tick = Ui("Tick", row, false);
      r->tick_Box = tick;
      ui->taskUIList.push_back(r);
    }
  }

  // A task manager with these lines (added once; its start builds the panel after 0.25 s).
  TaskManager* AddTaskManager(std::vector<SubTask> lines) {
    // The list is filled in the same call that adds the component, before another frame can run.
    tm = managers->AddComponent<TaskManager>();
    TaskList list;
    list.subTask = std::move(lines);
    tm->taskList.push_back(std::move(list));
    GameObject* result = GameObject::Create("ResultImage");
    result->SetActive(false);
    tm->resultImg = result;
    return tm;
  }
  static SubTask Line(TaskMainEnum kind, int goal, bool percentage = false, int start = 0) {
    SubTask s;
    s.taskMainEnum = kind;
    // The goal is in the line's own unit: with isPercentage set, 90 means 90 percent, otherwise it
    // is a count of items.
    s.completedProgress = goal;
    s.isPercentage = percentage;
    s.currentProgress = start;
    // Any kind other than TRASH_BIN gets the garbage text, so a fixture for another kind sets its
    // own description afterwards.
    s.taskDescription = kind == TaskMainEnum::TRASH_BIN ? "Collect Trash In The Dustbin"
                                                         : "Throw Garbage In The Container";
    return s;
  }

  // [SECTION] world builders
  static GameObject* Box(const std::string& name, Vector3 pos, Vector3 size, int layer, bool body,
                         float mass = 1) {
    // The size is applied as scale and the collider keeps its default extents: 0.3 reaches 0.15 to
    // either side of pos. The mass matters only when a body is requested.
    GameObject* go = GameObject::Create(name);
    go->layer = layer;
    go->transform()->SetPosition(pos);
    go->transform()->SetLocalScale(size);
    if (body) go->AddComponent<Rigidbody>()->mass = mass;
    go->AddComponent<BoxCollider>();
    return go;
  }
  static GameObject* Wall(Vector3 pos, Vector3 size) { return Box("Wall", pos, size, kObstacle, false); }
  static Outline* AddOutline(GameObject* go) {
    auto* o = go->AddComponent<Outline>();
    // Off at first, so a test that finds it enabled knows the pickup highlighted the object.
    o->SetEnabled(false);
    return o;
  }
  // The tag is the string Container() lists in strs. All garbage of one test shares a single hud
  // object.
  GameObject* Garbage(const std::string& name, Vector3 pos, float mass = 1) {
    GameObject* go = Box(name, pos, {0.3f, 0.3f, 0.3f}, kInteractable, true, mass);
    go->tag = "Garbage";
    go->AddComponent<Garbage_Item>()->hud = hud();
    AddOutline(go);
    return go;
  }
  // The default tag is the string the bin's trigger lists; pass another to build an item that does
  // not carry it.
  GameObject* Trash(const std::string& name, Vector3 pos, const std::string& tag = "Trash") {
    GameObject* go = Box(name, pos, {0.1f, 0.1f, 0.1f}, kInteractable, true, 0.1f);
    go->tag = tag;
    go->AddComponent<Trash_Item>();
    AddOutline(go);
    return go;
  }
  // A dustbin with its two way-points and its trigger volume; registered with the task manager.
  TrashBin* Dustbin(Vector3 pos) {
    GameObject* go = GameObject::Create("Dustbin");
    go->layer = kInteractable;
    go->transform()->SetPosition(pos);
    go->AddComponent<Rigidbody>()->mass = 2;
    auto* col = go->AddComponent<BoxCollider>();
    // The origin is at the base: a height of 0.45 centred at 0.225 spans y = 0 to 0.45, so pos is
    // a point on the floor. The first way-point, at 0.75, is above the rim and the second, at
    // 0.15, is inside.
    col->center = {0, 0.225f, 0};
    col->size = {0.36f, 0.45f, 0.36f};
    auto* bin = go->AddComponent<TrashBin>();
    GameObject* above = GameObject::Create("Above");
    above->transform()->SetParent(go->transform(), false);
    above->transform()->SetLocalPosition({0, 0.75f, 0});
    GameObject* inside = GameObject::Create("Inside");
    inside->transform()->SetParent(go->transform(), false);
    inside->transform()->SetLocalPosition({0, 0.15f, 0});
    GameObject* particles = GameObject::Create("Particles");
    particles->transform()->SetParent(go->transform(), false);
    particles->SetActive(false);
    bin->trashItemTarget = {above->transform(), inside->transform()};
    bin->trashItemPos = {{}, {}};
    bin->trashParticles = particles;
    GameObject* trig = GameObject::Create("BinTrigger");
    // Layer 2 is in neither of the masks set in BuildLevel, so the pick ray ignores the trigger.
    trig->layer = 2;
    trig->transform()->SetParent(go->transform(), false);
    auto* tc = trig->AddComponent<BoxCollider>();
    tc->isTrigger = true;
    // Spans y = 0.02 to 0.42 and is 0.32 wide, which keeps it within the bin's solid box of 0.36
    // by 0.45.
    tc->center = {0, 0.22f, 0};
    tc->size = {0.32f, 0.4f, 0.32f};
    auto* bt = trig->AddComponent<TrashBinTrigger>();
    bt->strs = {"Trash"};
    bt->taskMainEnum = TaskMainEnum::TRASH_BIN;
    // Without a task manager the bin is simply left unregistered; a second bin takes the place of
    // the first.
    if (tm) tm->trashBin = bin;
    return bin;
  }
  // A garbage trigger volume of `size` centred at `pos`.
  GarbageTrashTrigger* Container(Vector3 pos, Vector3 size) {
    GameObject* go = GameObject::Create("ContainerTrigger");
    go->layer = 2;
    go->transform()->SetPosition(pos);
    auto* c = go->AddComponent<BoxCollider>();
    c->isTrigger = true;
    // The size goes to the collider rather than to the scale, which stays at its default.
    c->size = size;
    auto* t = go->AddComponent<GarbageTrashTrigger>();
    t->strs = {"Garbage"};
    t->taskMainEnum = TaskMainEnum::THROW_GARBAGE;
    return t;
  }
  // Created on first use and then reused.
  GameObject* hud() {
    if (!hud_) {
      hud_ = GameObject::Create("GarbageHud");
      hud_->SetActive(false);
    }
    return hud_;
  }

  // [SECTION] looking and pressing
  void LookAt(Vector3 p) {
    Transform* t = cam->transform();
    // The point must differ from the camera position, or there is no direction to normalise. The
    // frame that follows lets the pickup cast its ray with the new rotation.
    t->SetRotation(Quaternion::LookRotation((p - t->position()).Normalized()));
    gametest::Frames(1);
  }
  // Aims at the object's origin. For a dustbin that is its base, so aim at a point a little higher
  // instead.
  void LookAt(GameObject* go) { LookAt(go->transform()->position()); }
  // Straight up: nothing there.
  void LookAway() {
    cam->transform()->SetRotation(Quaternion::Euler(-89, 0, 0));
    gametest::Frames(1);
  }
  void LookForward() {
    cam->transform()->SetRotation(Quaternion::identity());
    gametest::Frames(1);
  }
  // Clicks a context button the way the UI does (only while it is shown).
  static void Press(ActionBtn* b) {
    b->button()->Press();
    gametest::Frames(1);
  }
  // Reads the button's own flag, not that of its parents; the canvas above it is active.
  static bool Shown(ActionBtn* b) { return b->gameObject()->activeSelf(); }
  static std::string LabelOf(ActionBtn* b) { return b->text_Child->text(); }
  // Frames until the next physics step has run.
  static void NextPhysicsStep() {
    float t0 = Time::fixedTime;
    // The limit of four frames ends the loop even when fixed time stands still, for example at a
    // time scale of 0.
    for (int i = 0; i < 4 && Time::fixedTime == t0; ++i) gametest::Frames(1);
  }

 private:
  GameObject* hud_ = nullptr;
};

}  // namespace leveltest
