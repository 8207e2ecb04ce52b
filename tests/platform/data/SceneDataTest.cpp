// Loading scenes, templates and data assets from JSON: every field kind, every reference kind,
// scene events, the lifecycle order, template copies, errors and the asset check.
#include <gtest/gtest.h>

#include "platform/data/Registry.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "TestTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/data/AssetCheck.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/JsonFile.h"
#include "platform/data/JsonSceneSource.h"
#include "platform/data/SceneBuilder.h"
#include "platform/render/MeshFilter.h"

using namespace datatest;
using eng::GameObject;
using eng::SceneManager;
using eng::Vector3;

namespace {

// Two fixture folders: kRoot holds data that must load and pass the check without a single error,
// kBroken holds files with known faults. SetUp installs kRoot; a test that wants the faults opens
// kBroken itself.
const std::string kRoot = std::string(VOSTREL_FIXTURES) + "/data/assets";
const std::string kBroken = std::string(VOSTREL_FIXTURES) + "/data/broken";

// Positions and directions that went through a rotation carry rounding errors, so they are
// compared within 0.0001 per component instead of exactly.
bool Near(float a, float b) { return std::fabs(a - b) < 1e-4f; }
bool Near(Vector3 a, Vector3 b) { return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z); }

// Gives the failure messages one indented line per error, so a failed expectation shows the whole
// list at once.
std::string JoinLines(const std::vector<std::string>& v) {
  std::string s;
  for (auto& l : v) s += "  " + l + "\n";
  return s;
}

// Starts each test from a shut-down engine, an empty journal and the scene source over kRoot. The
// journal is shared by all the test components, so a test that cares only about later calls clears
// it again after loading.
class SceneData : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Shutdown();
    Journal().clear();
    // The sink captures this fixture by pointer and is held by the log, outside the fixture.
    // TearDown therefore has to take it out again, or a later log line would write into a
    // destroyed object.
    eng::Log::SetSink([this](eng::LogLevel, std::string_view l) { log_.emplace_back(l); });
    installProblems_ = eng::data::InstallSceneSource(kRoot);
  }
  void TearDown() override {
    // The shutdown comes before the sink is removed, so lines logged while objects are torn down
    // still land in log_ and not in the test output.
    eng::Engine::Shutdown();
    eng::Log::SetSink(nullptr);
  }

  // Asks for the scene, runs one frame of 1/60 second and returns the scene that is active after
  // it. A failed load is reported but does not stop the test, since a function that returns a
  // value cannot use ASSERT.
  eng::Scene* Load(const std::string& name) {
    EXPECT_TRUE(SceneManager::LoadScene(name));
    eng::Engine::Step(1.0 / 60);
    return SceneManager::GetActiveScene();
  }

  // Gives null both when the path finds no object and when the object has no such component, so
  // tests check the result before they read through it.
  template <class T>
  T* Get(const std::string& path) {
    GameObject* g = Find(path);
    return g ? g->GetComponent<T>() : nullptr;
  }

  // Finds inactive objects too (GameObject::Find only sees active ones).
  GameObject* Find(const std::string& path) {
    // Splits the path at the first slash: "Level/Kinds2/Deep" looks for a root "Level" and then
    // asks its transform for "Kinds2/Deep". Without a slash the whole string is the root's name.
    size_t slash = path.find('/');
    for (eng::Scene* s : SceneManager::AllScenes())
      for (GameObject* r : s->GetRootGameObjects())
        if (r->name == path.substr(0, slash)) {
          // The first match in scene order wins. When a root has the right name but not the rest
          // of the path, the search goes on to later roots of that name, in other scenes too.
          if (slash == std::string::npos) return r;
          if (auto* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
        }
    return nullptr;
  }

  // The log lines in the order they came, kept so that a test can check that an error was logged
  // and not just collected.
  std::vector<std::string> log_;
  std::vector<std::string> installProblems_;
};

// [SECTION] fields and references

TEST_F(SceneData, FillsFieldsOfEveryKind) {
  // Both error lists are checked before any field, because a wrong value further down would
  // otherwise hide the message that explains it.
  ASSERT_TRUE(installProblems_.empty()) << JoinLines(installProblems_);
  Load("Main");
  ASSERT_TRUE(eng::data::LastLoadErrors().empty()) << JoinLines(eng::data::LastLoadErrors());

  GameObject* go = Find("Level/Kinds");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->tag, "Player");
  EXPECT_EQ(go->layer, 7);  // "Held" from config/physics.json
  EXPECT_TRUE(Near(go->transform()->localPosition(), {1, 2, 3}));
  EXPECT_TRUE(Near(go->transform()->localScale(), {2, 2, 2}));
  EXPECT_TRUE(Near(go->transform()->forward(), {1, 0, 0}));  // 90 degrees about y

  auto* k = go->GetComponent<Kinds>();
  ASSERT_NE(k, nullptr);
  EXPECT_TRUE(k->b);
  EXPECT_EQ(k->i, -5);
  EXPECT_FLOAT_EQ(k->f, 1.5f);
  EXPECT_DOUBLE_EQ(k->d, 2.25);
  EXPECT_EQ(k->s, "hello");
  EXPECT_EQ(k->e, Mood::Angry);
  EXPECT_EQ(k->eNum, Mood::Angry);
  // 200 is accepted here, while the error table below shows 300 refused for the same field as out
  // of range.
  EXPECT_EQ(k->small, 200);
  EXPECT_EQ(k->v2, eng::Vector2(1, 2));
  EXPECT_EQ(k->v3, Vector3(1, 2, 3));
  EXPECT_EQ(k->q, eng::Quaternion(0, 0, 0, 1));  // [x,y,z,w] is normalised
  // A quarter turn about x takes the forward axis (0, 0, 1) to (0, -1, 0). Checking a turned
  // vector avoids comparing quaternions, where q and -q are the same rotation.
  EXPECT_TRUE(Near(k->qEuler * Vector3(0, 0, 1), {0, -1, 0}));
  EXPECT_EQ(k->c, eng::Color(1, 0.5f, 0, 1));
  // The alpha 128/255, about 0.502, is the hex pair 80, so the text form of a colour carries alpha
  // as well.
  EXPECT_TRUE(Near(k->hex.r, 1) && Near(k->hex.g, 0) && Near(k->hex.a, 128 / 255.0f));
  EXPECT_EQ(k->ints, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(k->strs, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(k->one.mood, Mood::Calm);
  EXPECT_EQ(k->one.count, 4);
  EXPECT_EQ(k->one.label, "solo");
  EXPECT_EQ(k->one.weights, std::vector<float>{0.5f});
  ASSERT_EQ(k->entries.size(), 2u);
  EXPECT_EQ(k->entries[0].mood, Mood::Angry);
  EXPECT_EQ(k->entries[1].count, 2);
  // The event sits in the second record of a list; a later test invokes this same one to see that
  // its target was resolved as well.
  EXPECT_EQ(k->entries[1].done.persistentCount(), 1);
  // Each layer sets the bit of its own number: 1 + 128 + 134217728. Bit 7 is the layer "Held" that
  // the object itself uses above.
  EXPECT_EQ(k->mask.value, (1 << 0) | (1 << 7) | (1 << 27));
  // 12 is 4 + 8, the bits of layers 2 and 3.
  EXPECT_EQ(k->maskNum.value, 12);
  EXPECT_EQ(k->doubled, 42);       // custom reader
  EXPECT_EQ(k->upper, "SHOUT");    // through the setter
  EXPECT_EQ(k->baseValue, 9);      // registered on the base class

  // The object's transform is itself of a registered subclass, so it is reached through a cast of
  // transform() and its own fields are read like those of a component.
  auto* rect = dynamic_cast<TestRect*>(Find("Level/Refs")->transform());
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->size, eng::Vector2(100, 50));
  EXPECT_EQ(rect->anchor, go);
  EXPECT_NE(Get<eng::MeshFilter>("Level/Box"), nullptr);
  EXPECT_EQ(Get<eng::MeshFilter>("Level/Box")->mesh->name, "Sphere");
}

// References are compared by address with what the path finds. An equal name would not do, since a
// reference that led to a copy of the right object would still pass.
TEST_F(SceneData, ResolvesObjectComponentTemplateAndAssetReferences) {
  Load("Main");
  auto* r = Get<Refs>("Level/Refs");
  ASSERT_NE(r, nullptr);
  GameObject* kindsGo = Find("Level/Kinds");
  EXPECT_EQ(r->obj, kindsGo);
  EXPECT_EQ(r->objRef.Get(), Find("Level/Kinds2/Deep/Deeper"));
  EXPECT_EQ(r->self, Find("Level/Refs"));
  EXPECT_EQ(r->child, Find("Level/Refs/Inner"));
  EXPECT_EQ(r->sibling, Find("Level/Early"));
  EXPECT_EQ(r->kinds, kindsGo->GetComponent<Kinds>());
  EXPECT_EQ(r->kindsRef.Get(), kindsGo->GetComponent<Kinds>());
  EXPECT_EQ(r->tf, Find("Level/Kinds2")->transform());
  EXPECT_EQ(r->rec.Get(), kindsGo->GetComponent<Recorder>());
  ASSERT_NE(r->iface, nullptr);  // an interface a component implements
  EXPECT_EQ(r->iface->Label(), "late");
  // A null inside a list keeps its place: the result has three items, with the empty one in the
  // middle, and the items after it do not move up.
  EXPECT_EQ(r->list, (std::vector<GameObject*>{Find("Level/Early"), nullptr, Find("Level/Late")}));
  EXPECT_EQ(r->none, nullptr);
  ASSERT_NE(r->tmpl, nullptr);
  EXPECT_EQ(r->tmpl->name, "Crate");

  ASSERT_NE(r->tex, nullptr);
  EXPECT_EQ(r->tex->width(), 4);
  EXPECT_EQ(r->tex->height(), 2);
  EXPECT_EQ(r->texByPath, r->tex);  // by path or by name: the same loaded asset
  ASSERT_NE(r->sprite, nullptr);    // a texture asked for as a sprite covers all of it
  EXPECT_EQ(r->sprite->texture(), r->tex);
  EXPECT_FLOAT_EQ(r->sprite->rect.width, 4);
  ASSERT_NE(r->sheet, nullptr);  // a sprite asset over part of it
  EXPECT_EQ(r->sheet->texture(), r->tex);
  EXPECT_FLOAT_EQ(r->sheet->rect.width, 2);
  EXPECT_FLOAT_EQ(r->sheet->pixelsPerUnit, 50);
  ASSERT_NE(r->mesh, nullptr);
  // The primitive is shared, so naming it in data gives the same mesh object that code gets from
  // Mesh::Primitive.
  EXPECT_EQ(r->mesh, eng::Mesh::Primitive("Cube"));

  // The first mail names the second, which names the first again. The pointer check on next->next
  // shows that the cycle closes on the same object, so one asset is not loaded again when it is
  // reached a second time.
  ASSERT_NE(r->mail, nullptr);  // data assets, naming each other in a cycle
  EXPECT_EQ(r->mail->title, "Leaky roof");
  EXPECT_EQ(r->mail->picture->texture(), r->tex);
  ASSERT_NE(r->mail->next, nullptr);
  EXPECT_EQ(r->mail->next->title, "Dusty attic");
  EXPECT_EQ(r->mail->next->next, r->mail);
  EXPECT_EQ(r->mail->next->picture, r->sheet);

  // A second root refers across roots of the same file.
  EXPECT_EQ(Get<Refs>("Second Root")->obj, Find("Level/Late"));
  // Loading by name from code gives the object the scene already refers to. The type asked for is
  // part of the question: an existing asset of another type gives null.
  EXPECT_EQ(eng::Resources::Load<TestMail>("Mail_1"), r->mail);
  EXPECT_EQ(eng::Resources::Load<TestMail>("wall"), nullptr);  // a texture, not a mail
}

// [SECTION] scene events and operations

TEST_F(SceneData, SceneEventRunsCallsInOrderAndKeepsThemWhenListenersGo) {
  // Six calls come from the scene data, and a seventh listener is added from code. Firing twice
  // with RemoveAllListeners in between shows which of them survive.
  Load("Main");
  auto* late = Get<Recorder>("Level/Late");
  ASSERT_NE(late, nullptr);
  ASSERT_EQ(late->onFire.persistentCount(), 6);
  EXPECT_FALSE(Find("Level/Hidden")->activeSelf());
  Journal().clear();
  int listened = 0;
  late->onFire.AddListener([&] { ++listened; });
  late->Fire();
  // The calls run in the order of the data. The last one activates the hidden object, and its
  // entry comes from that object's first Awake, not from a recorder operation.
  std::vector<std::string> want = {"kinds.Hit",      "late.Say two",      "kinds.Num 3",
                                   "kinds.Pair 4 0.500000", "kinds.Obj Early", "Awake hidden"};
  EXPECT_EQ(Journal(), want);
  EXPECT_TRUE(Find("Level/Hidden")->activeSelf());
  EXPECT_EQ(listened, 1);

  // Only the listener added from code goes, so listened stays at 1. The six scene calls run again,
  // but the sixth leaves no entry because Awake runs once per component: 6 - 1 = 5.
  late->onFire.RemoveAllListeners();
  Journal().clear();
  late->Fire();
  EXPECT_EQ(Journal().size(), 5u);  // the scene-data calls stay; Hidden is already active
  EXPECT_EQ(listened, 1);

  // An event inside a record inside a list.
  Journal().clear();
  Get<Kinds>("Level/Kinds")->entries[1].done.Invoke();
  EXPECT_EQ(Journal(), std::vector<std::string>{"late.Say entry done"});
}

// Four of the six calls are aimed at the destroyed object. They are skipped one by one, without
// stopping the event, so the two others still run in their old order.
TEST_F(SceneData, CallsWhoseTargetIsGoneDoNothing) {
  Load("Main");
  auto* late = Get<Recorder>("Level/Late");
  // Destroys at once, so no frame has to pass before the event is fired.
  GameObject::DestroyImmediate(Find("Level/Kinds"));
  Journal().clear();
  late->Fire();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"late.Say two", "Awake hidden"}));
}

TEST_F(SceneData, InvokeAndCallOpReachRegisteredOperationsByName) {
  Load("Main");
  auto* kinds = Get<Recorder>("Level/Kinds");
  Journal().clear();
  // The delay of 0.05 seconds is three frames of 1/60. After one frame, about 0.017 seconds,
  // nothing may have run; after five more, 0.1 seconds in all, the call must have run exactly
  // once.
  kinds->Invoke("Hit", 0.05f);
  eng::Engine::Step(1.0 / 60);
  EXPECT_TRUE(Journal().empty());
  for (int i = 0; i < 5; ++i) eng::Engine::Step(1.0 / 60);
  EXPECT_EQ(Journal(), std::vector<std::string>{"kinds.Hit"});

  std::string err;
  // The string argument is an object path: it is resolved to an object before the operation runs,
  // so the journal shows the name "Late" and not the path.
  EXPECT_TRUE(eng::data::CallOp(kinds, "Obj", {"Level/Late"}, &err)) << err;
  EXPECT_TRUE(eng::data::CallOp(kinds, "Flag", {true}, &err)) << err;
  EXPECT_EQ(Journal().back(), "kinds.Flag true");
  EXPECT_EQ(Journal()[Journal().size() - 2], "kinds.Obj Late");
  // An argument that cannot be converted makes the whole call fail. The message has to carry the
  // path or the expected type, so that the author of the data can find the mistake.
  EXPECT_FALSE(eng::data::CallOp(kinds, "Obj", {"Level/Nowhere"}, &err));
  EXPECT_NE(err.find("Level/Nowhere"), std::string::npos) << err;
  EXPECT_FALSE(eng::data::CallOp(kinds, "Flag", {"yes"}, &err));
  EXPECT_NE(err.find("expected true or false"), std::string::npos) << err;
}

// [SECTION] lifecycle and templates

TEST_F(SceneData, EveryFieldAndReferenceIsSetBeforeAnyAwake) {
  Load("Main");
  // Early wakes first, yet sees the later object's fields already filled.
  EXPECT_EQ(Get<Recorder>("Level/Early")->sawAtAwake, "Kinds i=-5 s=hello");
  auto& j = Journal();
  // Gives the position of the first equal entry, or the journal's length when there is none, so a
  // missing entry counts as later than every entry that is there.
  auto at = [&](const std::string& s) { return std::find(j.begin(), j.end(), s) - j.begin(); };
  EXPECT_LT(at("Awake early"), at("Awake kinds"));
  EXPECT_LT(at("Awake kinds"), at("Awake late"));
  EXPECT_EQ(std::count(j.begin(), j.end(), "Awake hidden"), 0);  // inactive: not woken
  // The copy's Awake sees its overridden values, never the template's.
  EXPECT_EQ(std::count(j.begin(), j.end(), "Awake crate"), 0);
  // Overrides have to be applied before the copy wakes. Were they applied afterwards, the journal
  // would show "Awake crate" here.
  EXPECT_EQ(std::count(j.begin(), j.end(), "Awake overridden"), 1);
}

TEST_F(SceneData, TemplateCopyInSceneTakesOverrides) {
  Load("Main");
  GameObject* crate = Find("Level/SceneCrate");
  ASSERT_NE(crate, nullptr);
  EXPECT_TRUE(Near(crate->transform()->localPosition(), {5, 0, 0}));
  EXPECT_EQ(crate->layer, 0);  // the template says 7
  auto* rec = crate->GetComponent<Recorder>();
  EXPECT_EQ(rec->label, "overridden");
  EXPECT_EQ(rec->target, Find("Level/Early"));  // override references resolve in the scene
  // An override can also switch a component off. The fields it does not name, i and s below, keep
  // the template's values.
  EXPECT_FALSE(crate->GetComponent<Kinds>()->enabled());
  EXPECT_EQ(crate->GetComponent<Kinds>()->i, 1);
  EXPECT_EQ(crate->GetComponent<Kinds>()->s, "template");
  auto* lid = Get<Recorder>("Level/SceneCrate/Lid");
  ASSERT_NE(lid, nullptr);
  EXPECT_EQ(lid->label, "lid2");
  EXPECT_EQ(lid->target, crate);  // ".." inside the template: the copy's own root
  EXPECT_NE(Find("Level/SceneCrate/Sticker"), nullptr);
  Journal().clear();
  rec->Fire();
  // The crate's event was written inside the template and targets the lid. It reaches the lid of
  // this copy, which shows in the prefix "lid2", the label this copy's override gave it.
  EXPECT_EQ(Journal(), std::vector<std::string>{"lid2.Say lid"});
}

// The holder is moved and turned so that world and local placement give different numbers; with a
// holder at the origin the two ways to instantiate could not be told apart.
TEST_F(SceneData, InstantiateBuildsIndependentCopiesUnderAParent) {
  eng::Scene* scene = Load("Second");
  ASSERT_EQ(scene->name(), "Second");
  eng::Prefab* crate = eng::AssetDatabase::Main().LoadTemplate("Crate");
  ASSERT_NE(crate, nullptr);
  GameObject* holder = GameObject::Create("Holder");
  holder->transform()->SetPosition({10, 0, 0});
  holder->transform()->SetRotation(eng::Quaternion::Euler(0, 90, 0));

  Journal().clear();
  // The position given here is a world position, so the copy stands at (1, 2, 3) in spite of its
  // parent. Without a position the copy keeps a local offset of zero and lands on the holder at
  // (10, 0, 0).
  GameObject* a = eng::Instantiate(crate, {1, 2, 3}, eng::Quaternion::identity(), holder->transform());
  GameObject* b = eng::Instantiate(crate, holder->transform());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->transform()->parent(), holder->transform());
  EXPECT_TRUE(Near(a->transform()->position(), {1, 2, 3}));
  EXPECT_TRUE(Near(b->transform()->localPosition(), {0, 0, 0}));
  EXPECT_TRUE(Near(b->transform()->position(), {10, 0, 0}));
  // The reference to the child was already set when the crate's Awake ran. The lines after it
  // check that each copy points at its own lid, and the lid back at its own root, never across
  // copies.
  EXPECT_EQ(a->GetComponent<Recorder>()->sawAtAwake, "Lid");
  EXPECT_EQ(a->GetComponent<Recorder>()->target, a->transform()->Find("Lid")->gameObject());
  EXPECT_EQ(b->GetComponent<Recorder>()->target, b->transform()->Find("Lid")->gameObject());
  EXPECT_EQ(b->transform()->Find("Lid")->gameObject()->GetComponent<Recorder>()->target, b);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "Awake crate"), 2);
  EXPECT_EQ(a->scene(), scene);

  // Templates inside templates, with an override in the outer one.
  GameObject* shelf = eng::Instantiate(eng::Resources::Load<eng::Prefab>("Shelf"));
  ASSERT_NE(shelf, nullptr);
  // The shelf holds two copies of one template and overrides a field of the top one only. The
  // bottom one still reads 1, so an override does not write into the shared template.
  EXPECT_EQ(shelf->transform()->Find("Top")->gameObject()->GetComponent<Kinds>()->i, 2);
  EXPECT_EQ(shelf->transform()->Find("Bottom")->gameObject()->GetComponent<Kinds>()->i, 1);
  EXPECT_TRUE(Near(shelf->transform()->Find("Top")->localPosition(), {0, 2, 0}));
  EXPECT_TRUE(eng::data::LastLoadErrors().empty()) << JoinLines(eng::data::LastLoadErrors());
  EXPECT_EQ(eng::Instantiate(nullptr), nullptr);
}

// A chain of templates, each holding `fanOut` copies of the next: sum of fanOut^k objects.
TEST_F(SceneData, AScenePastTheObjectLimitStopsWithOneErrorAndKeepsWhatItBuilt) {
  // The process id in the folder name keeps test runs that go on at the same time from deleting
  // each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("vostrel-chain-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "templates");
  // Writes one file per level, L0 to the last, each listing fanOut copies of the next. The last
  // level gets an empty list of children, which ends the chain: 3 levels of 2 make 1 + 2 + 4
  // objects.
  auto chain = [&](int levels, int fanOut) {
    for (int i = 0; i < levels; ++i) {
      nlohmann::json t = {{"name", "L" + std::to_string(i)}, {"children", nlohmann::json::array()}};
      if (i + 1 < levels)
        for (int c = 0; c < fanOut; ++c) t["children"].push_back({{"template", "L" + std::to_string(i + 1)}});
      std::ofstream(dir / ("templates/L" + std::to_string(i) + ".json")) << t.dump();
    }
  };
  struct Case {
    // The limit is the largest count allowed: 7 objects under a limit of 7 build in full without
    // an error, and a limit of 6 stops after the sixth object.
    int levels, fanOut, limit, built;
    bool error;
  };
  // 3 levels of 2: 7 objects. 7 levels of 12 expands to 3.6 million without the limit.
  for (Case c : {Case{3, 2, 7, 7, false}, Case{3, 2, 6, 6, true}, Case{7, 12, 1000, 1000, true}}) {
    // The folder is emptied before each chain is written, so no level of an earlier case can be
    // picked up.
    std::filesystem::remove_all(dir / "templates");
    std::filesystem::create_directories(dir / "templates");
    chain(c.levels, c.fanOut);
    eng::AssetDatabase db(dir.string());
    eng::Prefab* top = db.LoadTemplate("L0");
    ASSERT_NE(top, nullptr);
    eng::data::SceneBuilder b(db);
    // Has to be set before AddTemplate, which is where the objects are built and counted.
    b.SetObjectLimit(c.limit);
    GameObject* root = b.AddTemplate(*top, SceneManager::CreateEmptyScene("Chain"), nullptr);
    ASSERT_NE(root, nullptr);
    b.Finish();
    b.Resume();
    EXPECT_EQ(b.objectsBuilt(), c.built) << c.limit;
    // Counted, not just searched for, because the limit must be reported once and not once for
    // each object that is left out.
    auto over = std::count_if(b.errors().begin(), b.errors().end(), [](const std::string& e) {
      return e.find("objects (templates that copy each other?): the rest is not built") != std::string::npos;
    });
    EXPECT_EQ(over, c.error ? 1 : 0) << c.limit << "\n" << JoinLines(b.errors());
  }
  std::filesystem::remove_all(dir);
}

TEST_F(SceneData, TemplateHoldingCopiesOfItselfIsRefusedAtOnceWhileCopiesBelowACopyLoad) {
  // Two copies of itself doubled at every level up to the depth limit: 2^16 objects.
  const auto dir = std::filesystem::temp_directory_path() / ("vostrel-twice-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "templates");
  // The template copies itself twice: directly as a child, and once more inside its child Mid.
  // Both have to be refused, or the number of objects would double with each level.
  std::ofstream(dir / "templates/Twice.json")
      << R"({"name": "Twice", "children": [{"template": "Twice"}, {"name": "Mid", "children": [{"template": "Twice"}]}]})";
  // Declared outside the block because the builder and its database are gone before the folder is
  // removed and the results are checked.
  std::vector<std::string> errors;
  int objects = 0;
  {
    eng::AssetDatabase db(dir.string());
    eng::Prefab* twice = db.LoadTemplate("Twice");
    ASSERT_NE(twice, nullptr);
    eng::data::SceneBuilder b(db);
    GameObject* root = b.AddTemplate(*twice, SceneManager::CreateEmptyScene("Case"), nullptr);
    ASSERT_NE(root, nullptr);
    b.Finish();
    errors = b.errors();
    b.Resume();
    // Walks the tree with a stack of its own and counts every object, the root included. If just
    // one of the two self copies had been built, the count would pass 2.
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      ++objects;
      for (auto& ch : g->children()) stack.push_back(ch.get());
    }
  }
  std::filesystem::remove_all(dir);
  EXPECT_EQ(objects, 2) << "the template and its Mid child, no copies";
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      "assets/templates/Twice.json: Twice/Twice: template \"Twice\": templates nest too deep "
                      "(\"Twice\" contains a copy of itself)"),
            errors.end())
      << JoinLines(errors);

  // What a copy adds below itself belongs to the outer file: a copy of the same template there
  // is no loop.
  nlohmann::json doc;
  std::string perr;
  // Here the inner Crate is listed in the scene, under the outer copy, and not in the template's
  // own file. A loop check that only looked for the same template higher up in the tree would
  // refuse it wrongly.
  ASSERT_TRUE(eng::data::ParseJsonText(
      R"({"objects": [{"template": "Crate", "name": "Outer", "children": [{"template": "Crate", "name": "Inner"}]}]})",
      doc, perr));
  eng::Scene* scene = SceneManager::CreateEmptyScene("Nested");
  eng::data::SceneBuilder b(eng::AssetDatabase::Main());
  b.AddScene(doc, "assets/scenes/Nested.json", *scene);
  b.Finish();
  EXPECT_TRUE(b.errors().empty()) << JoinLines(b.errors());
  b.Resume();
  // The lid comes from the template, so finding it below Inner proves that the inner copy was
  // built in full and not left as an empty object.
  EXPECT_NE(Find("Outer/Inner/Lid"), nullptr);
}

// A path with a leading slash names an object outside the file, one that lives on between scenes.
// A real build looks it up among the live objects; the check cannot know what will be alive, so it
// neither resolves nor reports it.
TEST_F(SceneData, AbsolutePathsReachPersistentObjectsAndAreSkippedByTheCheck) {
  GameObject* keep = GameObject::Create("Persist");
  GameObject::Create("Ads")->transform()->SetParent(keep->transform(), false);
  GameObject::DontDestroyOnLoad(keep);
  nlohmann::json doc = nlohmann::json::parse(
      R"({"objects": [{"name": "A", "components": [{"type": "Refs", "obj": "/Persist/Ads", "sibling": "/Nowhere"}]}]})");
  for (bool check : {false, true}) {
    eng::Scene scene("Abs");
    eng::data::SceneBuilder b(eng::AssetDatabase::Main(), check);
    b.AddScene(doc, "assets/scenes/Abs.json", scene);
    b.Finish();
    auto* refs = b.roots().at(0)->GetComponent<Refs>();
    EXPECT_EQ(refs->obj, check ? nullptr : keep->transform()->Find("Ads")->gameObject());
    // In the real build "/Persist/Ads" is found and "/Nowhere" is not, which makes one error. In
    // the check the same two fields make none.
    EXPECT_EQ(b.errors().size(), check ? 0u : 1u) << JoinLines(b.errors());
  }
}

TEST_F(SceneData, OuterPathsInATemplateResolveInTheFileThatCopiesIt) {
  // A shared rig naming objects of the level around it: checked where a scene copies it.
  const auto dir = std::filesystem::temp_directory_path() / ("vostrel-outer-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "templates");
  std::filesystem::create_directories(dir / "scenes");
  // The "~/" paths are used in a plain field and in an event call, so both ways of resolving a
  // reference are covered.
  std::ofstream(dir / "templates/Rig.json")
      << R"({"name": "Rig", "components": [{"type": "Recorder", "label": "rig", "target": "~/Level/Target",
             "onFire": [{"target": "~/Level/Target", "op": "Say", "args": ["outer"]}]}]})";
  std::ofstream(dir / "scenes/Good.json")
      << R"({"objects": [{"name": "Level", "children": [{"name": "Target", "components": [{"type": "Recorder", "label": "t"}]}]},
                         {"template": "Rig"}]})";
  // The level is there but has no Target, so each of the rig's two references fails.
  std::ofstream(dir / "scenes/Bad.json") << R"({"objects": [{"name": "Level"}, {"template": "Rig"}]})";
  // A copy that overrides the references its file cannot provide: the template's values for
  // those fields are not read, so there is nothing to report.
  std::ofstream(dir / "scenes/Lean.json")
      << R"({"objects": [{"name": "Level"}, {"template": "Rig", "override": {"Recorder": {"target": null, "onFire": []}}}]})";
  // Runs while the files still exist; the result is examined at the end, once the folder is gone.
  std::vector<std::string> checked = eng::data::CheckAssets(dir.string());
  {
    eng::AssetDatabase db(dir.string());
    // Some errors are meant to happen below and are read from the builders, so they need not be
    // logged as well.
    db.SetLogErrors(false);
    nlohmann::json doc;
    std::string perr;
    ASSERT_TRUE(eng::data::ReadJsonFile((dir / "scenes/Good.json").string(), doc, perr)) << perr;
    eng::Scene* scene = SceneManager::CreateEmptyScene("Good");
    eng::data::SceneBuilder b(db);
    b.AddScene(doc, "assets/scenes/Good.json", *scene);
    b.Finish();
    EXPECT_TRUE(b.errors().empty()) << JoinLines(b.errors());
    b.Resume();
    GameObject* target = Find("Level/Target");
    auto* rig = Get<Recorder>("Rig");
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->target, target);
    Journal().clear();
    rig->Fire();
    // The event's target was resolved in the copying scene too: the entry comes from the recorder
    // labelled "t".
    EXPECT_EQ(Journal(), std::vector<std::string>{"t.Say outer"});

    eng::Scene* lean = SceneManager::CreateEmptyScene("Lean");
    ASSERT_TRUE(eng::data::ReadJsonFile((dir / "scenes/Lean.json").string(), doc, perr)) << perr;
    eng::data::SceneBuilder leanBuilder(db);
    leanBuilder.AddScene(doc, "assets/scenes/Lean.json", *lean);
    leanBuilder.Finish();
    EXPECT_TRUE(leanBuilder.errors().empty()) << JoinLines(leanBuilder.errors());
    // Taken from the scene's own roots and not with Find, which searches every scene by name and
    // would stop at the "Rig" of the Good scene.
    auto* leanRig = lean->GetRootGameObjects().back()->GetComponent<Recorder>();
    ASSERT_NE(leanRig, nullptr);
    EXPECT_EQ(leanRig->target, nullptr);
    EXPECT_EQ(leanRig->label, "rig") << "the fields it does not override still come from the template";

    // Copied by nothing (Instantiate at run time): the reference is an error, the copy loads.
    eng::data::SceneBuilder alone(db);
    // The scene given here does contain Level/Target, yet the reference stays null: a "~/" path
    // belongs to the file that copies the template, and a direct AddTemplate has no such file.
    GameObject* copy = alone.AddTemplate(*db.LoadTemplate("Rig"), scene, nullptr);
    alone.Finish();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<Recorder>()->target, nullptr);
    ASSERT_FALSE(alone.errors().empty());
    EXPECT_NE(alone.errors()[0].find("\"~/Level/Target\" names an object of the file that copies this template"),
              std::string::npos)
        << JoinLines(alone.errors());
  }
  std::filesystem::remove_all(dir);
  // The template alone passes the check; the scene that copies it without the object does not.
  EXPECT_EQ(checked.size(), 2u) << JoinLines(checked);
  for (auto& e : checked)
    EXPECT_TRUE(e.rfind("assets/templates/Rig.json: Rig: component Recorder: field \"", 0) == 0 &&
                e.find("in assets/scenes/Bad.json") != std::string::npos)
        << e;
}

// [SECTION] loading through the scene manager

TEST_F(SceneData, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
  Load("Main");
  EXPECT_EQ(SceneManager::BuildIndexOf("Second"), 1);
  auto op = SceneManager::LoadSceneAsync(1);
  // Set before the first frame runs; otherwise the load could finish and switch scenes before the
  // test gets to look.
  op->allowSceneActivation = false;
  for (int i = 0; i < 3; ++i) eng::Engine::Step(1.0 / 60);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Main");
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "Awake second"), 0);
  // One frame is enough from here: the scene becomes active, its recorder wakes exactly once, and
  // the objects of the old scene are gone.
  op->allowSceneActivation = true;
  eng::Engine::Step(1.0 / 60);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Second");
  EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex, 1);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "Awake second"), 1);
  EXPECT_EQ(Find("Level"), nullptr);
}

TEST_F(SceneData, MissingOrMalformedSceneFailsAndKeepsTheCurrentOne) {
  Load("Second");
  EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
  EXPECT_FALSE(SceneManager::LoadScene("../config/build"));  // names never leave scenes/

  // The broken folder gets a database and a source of its own, which are asked directly. The
  // installed source over kRoot stays in place, and the scene that was loaded through it must
  // still be the active one.
  eng::AssetDatabase broken(kBroken);
  eng::data::JsonSceneSource src(broken);
  std::string err;
  EXPECT_EQ(src.Prepare("Bad", err), nullptr);
  EXPECT_NE(err.find("assets/scenes/Bad.json: malformed JSON at line 3, column"), std::string::npos) << err;
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Second");
}

TEST(JsonText, NumbersBeyondADoubleAndDeepNestingAreMalformedNotACrash) {
  const int max = eng::data::kMaxJsonDepth;
  // Builds that many arrays inside each other around a given text, so the depth can be set exactly
  // at the limit or one past it.
  auto nested = [](int levels, const std::string& inner) {
    return std::string(levels, '[') + inner + std::string(levels, ']');
  };
  struct Case {
    // The deep cases sit on both sides of the limit: max levels parse, and with one more the error
    // names column max + 1, the first bracket that is too many. In the string case the text is
    // already max levels deep, so counting even one bracket from inside the string would make it
    // fail.
    std::string text;
    std::string error;  // a part of the error; empty: the text parses
  } cases[] = {
      {"1e999", "malformed JSON: number overflow"},
      {"[-1e400]", "malformed JSON: number overflow"},
      {"{\"objects\": [{\"scale\": 22222E22122}]}", "malformed JSON: number overflow"},
      {nested(max, ""), ""},
      {nested(max + 1, ""), "malformed JSON at line 1, column " + std::to_string(max + 1) + ": nested deeper than"},
      {"{\"objects\": " + nested(200000, "") + "}", "nested deeper than"},
      // Brackets inside strings, escaped quotes included, are text.
      {nested(max, "\"" + std::string(300, '[') + "\\\"" + std::string(300, '{') + "\""), ""},
  };
  for (auto& c : cases) {
    nlohmann::json doc;
    std::string err;
    // The deepest text holds 400000 brackets, so only its first 40 characters go into the
    // messages.
    const std::string shown = c.text.substr(0, 40);
    EXPECT_EQ(eng::data::ParseJsonText(c.text, doc, err), c.error.empty()) << shown << ": " << err;
    if (!c.error.empty()) {
      EXPECT_NE(err.find(c.error), std::string::npos) << shown << ": " << err;
    }
  }
}

// [SECTION] errors

struct ErrorCase {
  // Appears only in the failure messages, to tell the rows of the table apart.
  const char* what;
  const char* scene;     // the "objects" list
  const char* expected;  // a part of one error line
};

// Takes the set-up and helpers of SceneData and adds the table row, so each row runs as a test of
// its own with a fresh engine.
class SceneDataErrors : public SceneData, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(SceneDataErrors, NameFileObjectPathAndField) {
  const ErrorCase& c = GetParam();
  nlohmann::json doc;
  std::string perr;
  // The row holds just the list of objects; the text around it is added here. The row must still
  // be valid JSON, since it is the builder's errors that are tested and not the parser's.
  ASSERT_TRUE(eng::data::ParseJsonText(std::string("{\"objects\": ") + c.scene + "}", doc, perr)) << perr;
  eng::Scene* scene = SceneManager::CreateEmptyScene("Case");
  std::vector<std::string> errors;
  {
    eng::data::SceneBuilder b(eng::AssetDatabase::Main());
    b.AddScene(doc, "assets/scenes/Case.json", *scene);
    b.Finish();
    // Copied out of the builder, which is gone by the time the lines are searched.
    errors = b.errors();
    b.Resume();
  }
  bool found = false;
  // A row passes when one line contains the expected part, so further errors from the same fault
  // do no harm.
  for (auto& e : errors) found = found || e.find(c.expected) != std::string::npos;
  EXPECT_TRUE(found) << c.what << ": want \"" << c.expected << "\" in\n" << JoinLines(errors);
  // What is sound still loads.
  EXPECT_NE(Find("Level/Ok"), nullptr) << c.what;
  // The sound neighbour must keep its value 7 whatever is wrong beside it. Loading it and losing
  // its fields would count as a failure too.
  if (auto* k = Get<Kinds>("Level/Ok")) {
    EXPECT_EQ(k->i, 7) << c.what;
  }
}

// Puts the faulty object second, after the sound "Ok", under one root "Level". The pieces are
// joined as neighbouring string literals, so x has to be a literal itself.
#define OBJ(x) "[{\"name\": \"Level\", \"children\": [{\"name\": \"Ok\", \"components\": [{\"type\": \"Kinds\", \"i\": 7}]}, " x "]}]"

// Some rows give the full line with file and object path, others only the end that matters to
// them. The numbers in the messages follow two rules: list items count from zero, so "entries[1]"
// is the second record, while "argument 1" and "component 1" mean the first.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneDataErrors,
    ::testing::Values(
        ErrorCase{"unknown type", OBJ(R"({"name": "B", "components": [{"type": "Recordr"}]})"),
                  "assets/scenes/Case.json: Level/B: component \"Recordr\": unknown type (did you mean \"Recorder\"?)"},
        ErrorCase{"unknown field", OBJ(R"({"name": "B", "components": [{"type": "Kinds", "i": 1, "colour": 1}]})"),
                  "assets/scenes/Case.json: Level/B: component Kinds: unknown field \"colour\""},
        ErrorCase{"unknown op",
                  OBJ(R"({"name": "Button", "components": [{"type": "Recorder", "onFire": [{"target": ".", "component": "Recorder", "op": "Clik"}]}]})"),
                  "assets/scenes/Case.json: Level/Button: component Recorder: field \"onFire[0]\": unknown operation \"Clik\" of Recorder"},
        ErrorCase{"op without that component",
                  OBJ(R"({"name": "B", "components": [{"type": "Recorder", "onFire": [{"target": "Level/Ok", "op": "Hit"}]}]})"),
                  "field \"onFire[0]\": no component of \"Level/Ok\" has operation \"Hit\""},
        ErrorCase{"wrong argument count",
                  OBJ(R"({"name": "B", "components": [{"type": "Recorder", "onFire": [{"target": ".", "op": "Say"}]}]})"),
                  "field \"onFire[0]\": operation \"Say\" takes 1 argument (string), 0 given"},
        ErrorCase{"wrong argument type",
                  OBJ(R"({"name": "B", "components": [{"type": "Recorder", "onFire": [{"target": ".", "op": "Num", "args": ["x"]}]}]})"),
                  "operation \"Num\" argument 1: expected an integer, got a string"},
        ErrorCase{"unresolved reference", OBJ(R"({"name": "B", "components": [{"type": "Refs", "obj": "Level/Gone"}]})"),
                  "Level/B: component Refs: field \"obj\": no object \"Level/Gone\" (\"Level\" has no child \"Gone\")"},
        ErrorCase{"component missing at path", OBJ(R"({"name": "B", "components": [{"type": "Refs", "kinds": "Level/B"}]})"),
                  "field \"kinds\": object \"Level/B\" has no Kinds component"},
        ErrorCase{"wrong component at path", OBJ(R"({"name": "B", "components": [{"type": "Refs", "kinds": "Level/Ok:Transform"}]})"),
                  "field \"kinds\": component Transform of \"Level/Ok\" is not a Kinds"},
        ErrorCase{"unknown template", OBJ(R"({"name": "B", "components": [{"type": "Refs", "tmpl": "Crat"}]})"),
                  "field \"tmpl\": unknown template \"Crat\""},
        ErrorCase{"unknown template copy", OBJ(R"({"template": "Nope", "name": "B"})"),
                  "Level/B: template \"Nope\": unknown template \"Nope\""},
        ErrorCase{"unknown asset", OBJ(R"({"name": "B", "components": [{"type": "Refs", "tex": "wal"}]})"),
                  "field \"tex\": unknown asset \"wal\""},
        ErrorCase{"asset of another kind", OBJ(R"({"name": "B", "components": [{"type": "Refs", "mail": "WallCorner"}]})"),
                  "field \"mail\":"},
        ErrorCase{"path leaving the root", OBJ(R"({"name": "B", "components": [{"type": "Refs", "tex": "../../etc/passwd"}]})"),
                  "is not a path inside the asset folder"},
        ErrorCase{"wrong JSON type", OBJ(R"({"name": "B", "components": [{"type": "Kinds", "i": "seven"}]})"),
                  "Level/B: component Kinds: field \"i\": expected an integer, got a string"},
        ErrorCase{"fraction for an integer", OBJ(R"({"name": "B", "components": [{"type": "Kinds", "i": 1.5}]})"),
                  "field \"i\": expected an integer, got 1.5"},
        ErrorCase{"out of range", OBJ(R"({"name": "B", "components": [{"type": "Kinds", "small": 300}]})"),
                  "field \"small\": integer 300 is out of range"},
        ErrorCase{"unknown enum name", OBJ(R"({"name": "B", "components": [{"type": "Kinds", "e": "Sad"}]})"),
                  "field \"e\": unknown value \"Sad\" of Mood (one of Calm, Angry)"},
        ErrorCase{"enum number not a value", OBJ(R"({"name": "B", "components": [{"type": "Kinds", "e": 2}]})"),
                  "field \"e\": value 2 is not a value of Mood"},
        ErrorCase{"short vector", OBJ(R"({"name": "B", "components": [{"type": "Kinds", "v3": [1]}]})"),
                  "field \"v3\": expected a Vector3"},
        ErrorCase{"bad colour", OBJ(R"({"name": "B", "components": [{"type": "Kinds", "hex": "#GG0000"}]})"),
                  "field \"hex\": expected a colour"},
        ErrorCase{"bad record field", OBJ(R"({"name": "B", "components": [{"type": "Kinds", "entries": [{}, {"mood": "X"}]}]})"),
                  "field \"entries[1].mood\": unknown value \"X\" of Mood"},
        ErrorCase{"unknown record field", OBJ(R"({"name": "B", "components": [{"type": "Kinds", "one": {"cnt": 1}}]})"),
                  "field \"one.cnt\": Entry has no field \"cnt\""},
        ErrorCase{"unknown layer", OBJ(R"({"name": "B", "components": [{"type": "Kinds", "mask": ["Default", "Nope"]}]})"),
                  "field \"mask[1]\": unknown layer \"Nope\""},
        ErrorCase{"unknown object key", OBJ(R"({"name": "B", "positon": [1, 2, 3]})"),
                  "Level/B: unknown key \"positon\" (did you mean \"position\"?)"},
        ErrorCase{"bad object value", OBJ(R"({"name": "B", "layer": 40})"), "Level/B: \"layer\": integer 40 is out of range"},
        ErrorCase{"not an object", OBJ(R"(5)"), "Level: expected an object description, got an integer"},
        ErrorCase{"component without type", OBJ(R"({"name": "B", "components": [{"i": 1}]})"),
                  "Level/B: component 1: needs \"type\""},
        ErrorCase{"record type as component", OBJ(R"({"name": "B", "components": [{"type": "Entry"}]})"),
                  "component Entry: Entry is not a component type"},
        ErrorCase{"override of a missing child", OBJ(R"({"template": "Crate", "override": {"Nope:Recorder": {"label": "x"}}})"),
                  "Level/Crate: override \"Nope:Recorder\": the template has no object \"Nope\""},
        ErrorCase{"override field", OBJ(R"({"template": "Crate", "override": {"Recorder": {"lable": "x"}}})"),
                  "Level/Crate: component Recorder: unknown field \"lable\" (did you mean \"label\"?)"},
        ErrorCase{"unknown transform type", OBJ(R"({"name": "B", "transform": "Rectangle"})"),
                  "Level/B: unknown transform type \"Rectangle\"; using Transform"}));

TEST_F(SceneData, CheckAssetsPassesGoodDataAndListsEveryProblem) {
  // The good folder comes first: a check that reported faults in sound data would make the list
  // below worthless.
  auto good = eng::data::CheckAssets(kRoot);
  EXPECT_TRUE(good.empty()) << JoinLines(good);

  auto bad = eng::data::CheckAssets(kBroken);
  const char* expected[] = {
      "assets/config/build.json: \"scenes\": no scene file assets/scenes/Ghost.json",
      "assets/config/other.json: malformed JSON at line 2",
      "assets/scenes/Bad.json: malformed JSON at line 3",
      "assets/scenes/Typos.json: Root/Button: component Recorder: field \"onFire[0]\": unknown operation \"Clik\" of Recorder",
      "assets/scenes/Typos.json: Root/Button: component \"Recordr\": unknown type",
      "assets/scenes/Typos.json: Root/Button: component Kinds: unknown field \"colour\"",
      "assets/scenes/Typos.json: Root/Ref: component Refs: field \"obj\": no object \"Root/Missing\"",
      "assets/scenes/Typos.json: Root/Ref: component Refs: field \"tmpl\": unknown template \"NoSuchTemplate\"",
      "assets/scenes/Typos.json: Root/Ref: component Refs: field \"tex\": unknown asset \"no_texture\"",
      "templates nest too deep",
      "assets/data/BadMail.json: field \"title\": expected a string, got an integer",
      "assets/data/BadMail.json: field \"picture\": unknown asset \"nothing_here\"",
      "assets/data/BadMail.json: TestMail has no field \"sender\"",
      "assets/data/NoType.json: a data asset must be an object with \"type\"",
  };
  // Each expected text has to be part of some line, in any order; lines beyond these are allowed.
  for (const char* e : expected) {
    bool found = false;
    for (auto& l : bad) found = found || l.find(e) != std::string::npos;
    EXPECT_TRUE(found) << "missing \"" << e << "\" in\n" << JoinLines(bad);
  }
  // The loop of templates must be reported once in total, although it could be met again from each
  // file and each level that takes part in it.
  EXPECT_EQ(std::count_if(bad.begin(), bad.end(),
                          [](auto& l) { return l.find("nest too deep") != std::string::npos; }),
            1);
  // The check leaves the game's layer names alone.
  EXPECT_EQ(eng::LayerMask::NameToLayer("Held"), 7);
}

// A scene with faulty parts still counts as loaded, unlike one whose text cannot be parsed. Only
// the parts that fail are left out, and a reference that finds nothing stays null.
TEST_F(SceneData, SceneWithErrorsLoadsWhatIsSoundAndLogsEachError) {
  // Replaces the source that SetUp installed, so the names below are looked up in the broken
  // folder.
  eng::data::InstallSceneSource(kBroken);
  ASSERT_TRUE(SceneManager::LoadScene("Typos"));
  eng::Engine::Step(1.0 / 60);
  EXPECT_NE(Get<Recorder>("Root/Button"), nullptr);
  EXPECT_EQ(Get<Kinds>("Root/Button")->i, 3);
  EXPECT_EQ(Get<Refs>("Root/Ref")->obj, nullptr);
  // At least six, the number of faults that the check above expects from Typos.json.
  EXPECT_GE(eng::data::LastLoadErrors().size(), 6u);
  // Each collected error must also appear in the log as a line of its own with exactly the same
  // text, so what a developer reads there matches the list.
  for (auto& e : eng::data::LastLoadErrors())
    EXPECT_NE(std::find(log_.begin(), log_.end(), e), log_.end()) << "not logged: " << e;
}

}  // namespace
