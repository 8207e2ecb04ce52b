/*
 * Drives scene loading one engine frame at a time and checks when a requested load takes effect.
 * Each test starts with "Old" active, asks for a load, steps the engine, then looks at the active
 * scene, the scene count, the objects that can be found and the recorded Probe calls. Error log
 * lines are collected so that a test can require none or an exact number.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "platform/core/Log.h"

using namespace eng;
using namespace coretest;
using Seq = std::vector<std::string>;

namespace {

struct SceneFixture : CoreFixture {
  std::vector<std::string> errors;
  void SetUp() override {
    CoreFixture::SetUp();
    // The sink writes to this fixture's `errors`, so TearDown must take it off before the fixture
    // goes away.
    Log::SetSink([this](LogLevel l, std::string_view s) {
      if (l == LogLevel::Error) errors.emplace_back(s);
    });
    source.scenes["Old"] = [](Scene& s) { GameObject::Create("OldThing", &s)->AddComponent<Probe>("old"); };
    source.scenes["New"] = [](Scene& s) { GameObject::Create("NewThing", &s)->AddComponent<Probe>("new"); };
    // The position in this list is the build index: "Old" is 0 and "New" is 1.
    SceneManager::SetBuildList({"Old", "New"});
    SceneManager::LoadScene("Old");
    Engine::Step(kFrame);
  }
  void TearDown() override {
    Log::SetSink(nullptr);
    CoreFixture::TearDown();
  }
};

// The loader's routine: hold the activation, release it once the load reports 0.9.
struct Loader : Component {
  AsyncOperationPtr op;
  std::vector<float> seen;
  bool released = false;
  Routine Load(std::string name) {
    op = SceneManager::LoadSceneAsync(name);
    // Set before any frame can finish the load; the scene would otherwise be activated without
    // waiting for the release.
    op->allowSceneActivation = false;
    while (op->progress() < 0.9f) {
      seen.push_back(op->progress());
      co_await NextFrame();
    }
    // Records the value that ended the loop, so a finished run has 0.9 as its last entry.
    seen.push_back(op->progress());
    released = true;
    op->allowSceneActivation = true;
  }
};

}  // namespace

TEST_F(SceneFixture, AsyncLoadHoldsAtNinetyPercentUntilReleased) {
  ASSERT_EQ(SceneManager::GetActiveScene()->name(), "Old");
  auto op = SceneManager::LoadSceneAsync("New");
  op->allowSceneActivation = false;
  // More frames than the load needs, so a progress still at 0.9 comes from the hold and not from
  // unfinished work.
  for (int i = 0; i < 10; ++i) Engine::Step(kFrame);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Old");
  EXPECT_EQ(CountOf("new.Awake"), 0);
  EXPECT_NE(GameObject::Find("OldThing"), nullptr);

  op->allowSceneActivation = true;
  Engine::Step(kFrame);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "New");
  EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex, 1);
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(GameObject::Find("OldThing"), nullptr);
  EXPECT_NE(GameObject::Find("NewThing"), nullptr);
  EXPECT_EQ(CountOf("old.OnDestroy"), 1);
  EXPECT_EQ(CountOf("new.Awake"), 1);
  EXPECT_TRUE(errors.empty());
}

TEST_F(SceneFixture, LoaderRoutineReleasesActivationOnFirstFrameAtNinety) {
  GameObject* boot = GameObject::Create("Boot");
  // The routine lives on this object, which must outlast the scene being replaced; `l` is also
  // read after the switch.
  GameObject::DontDestroyOnLoad(boot);
  auto* l = boot->AddComponent<Loader>();
  l->StartRoutine(l->Load("New"));
  // Two steps are enough: the first resumes the routine, which still reads 0, and the second reads
  // 0.9 and releases. Stopping at the release lets the checks below see the state at the end of
  // that same frame.
  for (int i = 0; i < 3 && !l->released; ++i) Engine::Step(kFrame);
  ASSERT_TRUE(l->released);
  // The frame of the call and the next one still read 0: loading happens at the end of a frame.
  EXPECT_EQ(l->seen, (std::vector<float>{0.0f, 0.0f, 0.9f}));
  EXPECT_TRUE(l->op->isDone());  // applied at the end of the frame that released it
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "New");
}

TEST_F(SceneFixture, SceneLoadedCallbackSeesAwakeObjects) {
  std::vector<std::string> loaded;
  SceneManager::AddSceneLoaded([&](Scene* s, LoadSceneMode m) {
    loaded.push_back(s->name() + (m == LoadSceneMode::Single ? ":single" : ":additive"));
    // Checked inside the callback, because after the step it could no longer be told whether Awake
    // came before or after it.
    EXPECT_EQ(CountOf("new.Awake"), 1);
  });
  SceneManager::LoadScene("New", LoadSceneMode::Additive);
  Engine::Step(kFrame);
  EXPECT_EQ(loaded, (Seq{"New:additive"}));
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Old");  // additive keeps the active scene
  auto op = SceneManager::UnloadSceneAsync("New");
  Engine::Step(kFrame);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(CountOf("new.OnDestroy"), 1);
}

TEST_F(SceneFixture, LoadByBuildIndexAndUnknownScenesFailWithAnErrorAndKeepTheOldScene) {
  EXPECT_TRUE(SceneManager::LoadScene(1));
  Engine::Step(kFrame);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "New");

  EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
  // The build list has two entries, so index 7 names no scene.
  EXPECT_FALSE(SceneManager::LoadScene(7));
  // Unlike LoadScene, which reports failure by returning false, the async call still hands back an
  // operation, and that one must end as done so that a waiting caller is not stuck.
  auto op = SceneManager::LoadSceneAsync("Nowhere");
  Engine::Step(kFrame);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "New");
  // One error for each of the three failed requests; the valid load by index adds none.
  EXPECT_EQ(errors.size(), 3u);
}

// A scene whose objects ask for another load while waking: that load is applied on the next
// frame, not in the middle of this one.
TEST_F(SceneFixture, LoadRequestedWhileWakingWaitsForTheNextFrame) {
  struct Bounce : Component {
    void Awake() override { SceneManager::LoadScene("New"); }
  };
  // Not in the build list set by the fixture, so this scene is loaded purely by its name.
  source.scenes["Bounce"] = [](Scene& s) { GameObject::Create("B", &s)->AddComponent<Bounce>(); };
  SceneManager::LoadScene("Bounce");
  Engine::Step(kFrame);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Bounce");
  Engine::Step(kFrame);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "New");
}
