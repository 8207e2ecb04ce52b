// Scene changes: the loader (time scale reset, held activation released at 0.9, one routine
// after two requests, a missing scene), the splash, the environment scene and the persistent
// resources of the real template.
#include "game/flow/DataManager.h"
#include "game/flow/Enironment_Manager.h"
#include "game/flow/Loading_Manager.h"
#include "game/flow/MusicManager.h"
#include "game/flow/Resources_Loader.h"
#include "game/flow/SceneHandler.h"
#include "game/flow/Splash_.h"
#include "platform/core/Routine.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/Prefab.h"
#include "platform/data/SceneBuilder.h"
#include "tests/game/flow/FlowBootSupport.h"

using namespace flowtest;

namespace {

// Drives scene changes frame by frame, from a load request through the hold at 0.9 to activation
// and the uncovered screen. The fixture replaces the packaged assets with four scenes built by
// code, starts in an empty scene called Start and records the name of each scene reported as
// loaded. Most tests build a loader by hand and compare the active scene, the panel and the number
// of live routines after a set number of frames. The last two use plain FlowTest instead, so they
// run the startup hooks against the real assets.
class Loader : public FlowTest {
 protected:
  CodeSceneSource source;
  std::vector<std::string> loaded;
  Loading_Manager* loader = nullptr;
  GameObject* panel = nullptr;

  void SetUp() override {
    FlowTest::SetUp();
    // One test calls SetUp again on the same fixture object, so names from the earlier pass have
    // to go.
    loaded.clear();
    for (const char* n : {"A", "B", "MainMenu", "Env"}) source.Add(n);
    // Must come after FlowTest::SetUp, which installs the packaged scene source and would
    // otherwise replace this one.
    SceneManager::SetSource(&source);
    SceneManager::CreateEmptyScene("Start");
    SceneManager::AddSceneLoaded([this](Scene* s, LoadSceneMode) { loaded.push_back(s->name()); });
  }

  // A loader with its panel; persistent unless told otherwise.
  void MakeLoader(bool persistent = true) {
    GameObject* root = GameObject::Create("Loader");
    // The root stays inactive while it is put together, so the loader does not come alive before
    // Loading_Panel is set.
    root->SetActive(false);
    panel = GameObject::Create("Panel");
    panel->transform()->SetParent(root->transform());
    panel->SetActive(false);
    loader = root->AddComponent<Loading_Manager>();
    loader->Loading_Panel = panel;
    root->SetActive(true);
    if (persistent) GameObject::DontDestroyOnLoad(root);
  }

  // Gives an empty string when no scene is active, so a comparison fails with a readable message
  // instead of dereferencing null.
  std::string Active() const {
    Scene* s = SceneManager::GetActiveScene();
    return s ? s->name() : "";
  }
};

}  // namespace

// No frame runs between the request and the checks, so Load_Scene itself has to reset the time
// scale and show the panel. Starting from 0 stands for a request made while the game is stopped.
TEST_F(Loader, ARequestResetsTheTimeScaleAndCoversTheScreenAtOnce) {
  MakeLoader();
  Time::timeScale = 0;
  loader->Load_Scene("A");
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_TRUE(panel->activeSelf());
}

TEST_F(Loader, ActivationIsReleasedOnTheFirstFrameThatReportsProgress09) {
  MakeLoader();
  loader->Load_Scene("A");
  AsyncOperationPtr op = loader->currentOperation();
  ASSERT_NE(op, nullptr);
  EXPECT_FALSE(op->allowSceneActivation);

  Frames(1);  // the load finishes loading at the end of this frame and holds at 0.9
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->allowSceneActivation);
  EXPECT_EQ(Active(), "Start");

  Frames(1);  // released in the routine stage, activated at the end of the frame
  EXPECT_TRUE(op->allowSceneActivation);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(Active(), "A");
  EXPECT_TRUE(panel->activeSelf());  // still covered until the routine sees the load done

  // The routine sees the finished load one frame after activation, hides the panel and ends. A
  // whole change therefore takes three frames: hold, activate, uncover.
  Frames(1);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(Routines::Count(), 0u);
  EXPECT_EQ(loaded, std::vector<std::string>{"A"});
}

TEST_F(Loader, TwoRequestsInARowLeaveOnlyTheSecondRoutineAndItsScene) {
  // The second request comes in the same frame, once the first holds at 0.9, or while it has
  // just been released.
  for (int framesBetween : {0, 1, 2}) {
    SCOPED_TRACE(framesBetween);
    // The fixture was already set up before the loop, so each pass first tears down and then
    // starts again with its own engine and data folder.
    TearDown();
    SetUp();
    MakeLoader();
    loader->Load_Scene("A");
    Frames(framesBetween);
    loader->Load_Scene("B");
    // Checked before another frame runs: the second request must replace the first routine at
    // once, not let both run side by side.
    EXPECT_EQ(Routines::Count(), 1u);
    // One load needs three frames, so four leave one to spare.
    Frames(4);
    EXPECT_EQ(Active(), "B");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(Routines::Count(), 0u);
    EXPECT_EQ(SceneManager::HasPendingLoads(), false);
    // Once released, the first load has its scene; otherwise it never activates.
    if (framesBetween < 2) EXPECT_EQ(loaded, std::vector<std::string>{"B"});
    else EXPECT_EQ(loaded, (std::vector<std::string>{"A", "B"}));
  }
}

TEST_F(Loader, ASceneThatIsNotInTheBuildTakesThePanelAwayAndTheSceneStays) {
  MakeLoader();
  loader->Load_Scene("Nowhere");
  // The panel must go away even though no load ever finishes, or the player would be left behind a
  // covered screen.
  Frames(3);
  EXPECT_EQ(Active(), "Start");
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(errors.empty());
  // The loader still works afterwards.
  loader->Load_Scene("A");
  Frames(3);
  EXPECT_EQ(Active(), "A");
}

// This loader belongs to Start and is destroyed when A replaces it, before its routine could
// finish. Neither the instance nor the routine may outlive it.
TEST_F(Loader, ALoaderInTheReplacedSceneEndsWithItAndTheNewSceneLoads) {
  MakeLoader(false);
  loader->Load_Scene("A");
  Frames(3);
  EXPECT_EQ(Active(), "A");
  EXPECT_EQ(Loading_Manager::Instance(), nullptr);
  EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(Loader, TheSplashOpensTheMainMenuAfterItsDelayOfGameTime) {
  // No loader exists in this test, so the splash has to open the main menu without one.
  GameObject* go = GameObject::Create("Splash");
  go->AddComponent<Splash_>();  // the delay scene data leaves alone: 10 seconds
  Frames(1);                     // Start
  RunFor(5);
  // Stopped time does not count.
  Time::timeScale = 0;
  // Stepped in frames because RunFor waits for game time, which stands still at time scale 0. The
  // scale must be back at 1 before the next RunFor.
  Frames(120);
  Time::timeScale = 1;
  // 5 + 0 + 4.95 makes 9.95 seconds of game time, just short of the 10; the further 0.1 gives
  // 10.05 and passes it.
  RunFor(4.95);
  EXPECT_EQ(Active(), "Start");
  RunFor(0.1);
  EXPECT_EQ(Active(), "MainMenu");
  EXPECT_EQ(loaded, std::vector<std::string>{"MainMenu"});
}

TEST_F(Loader, TheEnvironmentSceneJoinsTheJobSceneAndPrefabsFillTheMarkedPlaces) {
  GameObject* go = GameObject::Create("Env");
  // Inactive until sceneName is set, because the manager would otherwise start without a name, the
  // error case of the next test.
  go->SetActive(false);
  auto* env = go->AddComponent<Enironment_Manager>();
  env->sceneName = "Env";
  go->SetActive(true);
  EXPECT_EQ(Enironment_Manager::Instance(), env);
  Frames(1);
  // Two scenes with Start still active show that Env was added beside the job scene and did not
  // replace it.
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_NE(SceneManager::GetSceneByName("Env"), nullptr);
  EXPECT_EQ(Active(), "Start");

  Prefab lamp;
  // The prefab has a position and rotation of its own, so the zero offset and identity rotation
  // checked below prove that placing overrides them.
  lamp.root = {{"name", "Lamp"}, {"position", {4, 5, 6}}, {"rotation", {0, 45, 0}}};
  env->prefab = &lamp;
  GameObject* a = GameObject::Create("PlaceA");
  a->transform()->SetPosition({1, 0, 0});
  GameObject* b = GameObject::Create("PlaceB");
  b->transform()->SetPosition({0, 0, 3});
  b->transform()->SetEulerAngles({0, 90, 0});
  // The null entry stands between two real places, so PlacePrefabs has to step over it and still
  // fill the one after.
  env->parents = {a, nullptr, b};
  env->PlacePrefabs();
  for (GameObject* place : {a, b}) {
    ASSERT_EQ(place->transform()->childCount(), 1);
    Transform* copy = place->transform()->GetChild(0);
    EXPECT_EQ(copy->gameObject()->name, "Lamp");
    EXPECT_EQ(copy->localPosition(), (Vector3{0, 0, 0}));
    EXPECT_EQ(copy->localRotation(), Quaternion::identity());
  }
}

TEST_F(Loader, EnvironmentWithoutASceneNameAddsNothing) {
  GameObject* go = GameObject::Create("Env");
  go->SetActive(false);
  go->AddComponent<Enironment_Manager>();
  go->SetActive(true);
  Frames(1);
  // With sceneName left at its default the scene count stays at 1, and the mistake shows up as a
  // logged error.
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_FALSE(errors.empty());
}

// The packaged resources, as a launch creates them.
TEST_F(FlowTest, StartUpHooksCreateThePersistentResourcesThatOutliveSceneChanges) {
  Engine::RunStartupHooks();
  // The streamed front() is evaluated only when the assertion fails, so it is not called on an
  // empty list.
  ASSERT_TRUE(data::LastLoadErrors().empty()) << data::LastLoadErrors().front();
  EXPECT_TRUE(errors.empty()) << Errors();
  ASSERT_TRUE(SceneManager::LoadScene(SceneManager::NameOfBuildIndex(0)));
  Frames(1);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Splash");

  Scene* persistent = SceneManager::PersistentScene();
  // Counts the root objects named Quillane in the persistent scene by adding each comparison as 0
  // or 1. It runs again after the change to House_1, where a result of 2 would mean the resources
  // had been created twice.
  auto copies = [persistent] {
    int n = 0;
    for (GameObject* r : persistent->GetRootGameObjects()) n += r->name == "Quillane";
    return n;
  };
  EXPECT_EQ(copies(), 1);
  ASSERT_NE(Loading_Manager::Instance(), nullptr);
  ASSERT_NE(SceneHandler::Instance(), nullptr);
  EXPECT_GE(SceneHandler::Instance()->scenes.size(), 3u);
  EXPECT_EQ(SceneHandler::Instance()->scenes[0], "House_1");
  ASSERT_NE(MusicManager::Instance(), nullptr);
  EXPECT_NE(MusicManager::Instance()->btnClick_SFX, nullptr);
  ASSERT_NE(MusicManager::Instance()->BGAudioSource, nullptr);
  EXPECT_TRUE(MusicManager::Instance()->BGAudioSource->isPlaying());
  ASSERT_NE(DataManager::Instance(), nullptr);
  // The save file must already be on disk at this point; SaveBytes returns an empty list if it
  // cannot be read. A change to what is saved by default can change this size.
  EXPECT_EQ(SaveBytes().size(), 155u);

  // A job scene through the persistent loader: covered while it loads, uncovered after.
  GameObject* panel = Loading_Manager::Instance()->Loading_Panel.Get();
  ASSERT_NE(panel, nullptr);
  Time::timeScale = 0;
  Loading_Manager::Instance()->Load_Scene("House_1");
  // activeInHierarchy also needs every parent to be active, so it shows that the panel can really
  // be seen, which activeSelf would not.
  EXPECT_TRUE(panel->activeInHierarchy());
  Frames(4);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "House_1");
  EXPECT_FALSE(panel->activeInHierarchy());
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_EQ(copies(), 1);
  EXPECT_NE(MusicManager::Instance(), nullptr);
}

TEST_F(FlowTest, TheSplashOfTheBuildOpensTheMainMenuAfterTenSeconds) {
  // Without the main menu scene the splash would have nothing to open, so the test is skipped
  // rather than failed.
  if (!AssetDatabase::Main().FindFile("scenes/MainMenu.json", typeid(Asset)))
    GTEST_SKIP() << "the main menu scene is not in the assets yet";
  Engine::RunStartupHooks();
  ASSERT_TRUE(SceneManager::LoadScene(SceneManager::NameOfBuildIndex(0)));
  Frames(1);
  // 9.9 seconds is still inside the delay and the next 0.2 brings it to 10.1, so the change is
  // pinned to a narrow span around 10 seconds in the real splash scene.
  RunFor(9.9);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Splash");
  RunFor(0.2);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "MainMenu");
}
