// The level UI's navigation on scenes built by code: next job, skip, pause, the scene buttons,
// the controls fader and the reward effect.
#include <fstream>
#include "platform/data/Registry.h"
#include <set>
#include <string>
#include <vector>

#include "game/flow/FloatingText.h"
#include "game/flow/GameManager.h"
#include "game/flow/UIManager.h"
#include "platform/core/Find.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/Prefab.h"
#include "platform/render/TextMesh.h"
#include "platform/storage/SettingsStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "tests/game/menu/MenuSupport.h"

using namespace menutest;

namespace {

// The tests call the level UI's operations and read the results from what the base fixture
// records: stored settings, loaded scenes, facade calls and log lines. The fixture gives the scene
// names a builder that makes the same bare level, so jobs load without scene files. A load brings
// in a new level, so pointers taken earlier must be refreshed with Bind, or the instance looked up
// again, before the next call. A requested scene counts as loaded only after Settle has run.
const std::vector<std::string> kJobs = {"Job0", "Job1", "Job2", "Job3"};

class Navigation : public CodeScenesTest {
 protected:
  UIManager* ui = nullptr;
  GameManager* gm = nullptr;
  GameObject* pausePanel = nullptr;
  GameObject* completePanel = nullptr;
  CanvasGroup* controls = nullptr;

  // Every scene of the code source holds a level: managers, panels and a controls group.
  void SetUp() override {
    CodeScenesTest::SetUp();
    for (const std::string& n : kJobs) source.Add(n, [](Scene&) { MakeLevel(); });
    for (const char* n : {"MainMenu", "House_1"}) source.Add(n, [](Scene&) { MakeLevel(); });
    MakeFlow(kJobs);
    // The starting level is built directly rather than loaded. Bind reads the instances this
    // creates, so it has to come last.
    MakeLevel();
    Bind();
  }

  // Static, because the scene builders that call it capture nothing and have no fixture at hand.
  static void MakeLevel() {
    GameObject* m = GameObject::Create("Managers");
    m->AddComponent<GameManager>();
    GameObject* canvas = GameObject::Create("Canvas");
    // The canvas stays inactive while UIManager is added and its fields are filled, so the
    // component does not come to life with null panels. Activating it at the end starts it with
    // all three references set.
    canvas->SetActive(false);
    UIManager* u = canvas->AddComponent<UIManager>();
    auto child = [&](const char* name, bool active) {
      GameObject* g = GameObject::Create(name);
      g->transform()->SetParent(canvas->transform());
      g->SetActive(active);
      return g;
    };
    u->pausePanel = child("PausePanel", false);
    u->completePanel = child("CompletePanel", false);
    u->controls = child("Controls", true)->AddComponent<CanvasGroup>();
    canvas->SetActive(true);
  }

  // Points the members at the current level. Call it after a load and before using any of them.
  void Bind() {
    ui = UIManager::Instance();
    gm = GameManager::Instance();
    pausePanel = ui->pausePanel.Get();
    completePanel = ui->completePanel.Get();
    controls = ui->controls.Get();
  }

  // Next from "Mails" = `from`; the job that loaded.
  std::string NextFrom(int from) {
    // Next takes its starting job from the store, so writing the key is enough to stand at `from`.
    // Clearing `loaded` makes an empty result mean that this very call loaded nothing.
    SettingsStore::SetInt("Mails", from);
    loaded.clear();
    // Looked up anew on each call, because an earlier call may have replaced the level that `ui`
    // points to.
    UIManager::Instance()->Next();
    Settle();
    return loaded.empty() ? "" : loaded.back();
  }
};

TEST_F(Navigation, NextGoesUpToTheThirdJobThenBackToOneOfTheFirstTwo) {
  struct Case {
    int from;
    std::set<int> to;
  };
  // From 0 and 1 the next job follows; from 2 upwards the choice is between jobs 0 and 1. So Job3
  // is in the list but is not an expected outcome, and 7, past the end of the list, behaves like
  // 2.
  const std::vector<Case> cases = {{0, {1}}, {1, {2}}, {2, {0, 1}}, {7, {0, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("Mails " + std::to_string(c.from));
    std::set<int> seen;
    // Enough draws that both random outcomes show (seeded, so the run repeats).
    for (int draw = 0; draw < (c.to.size() > 1 ? 24 : 1); ++draw) {
      std::string job = NextFrom(c.from);
      // Next also stores the job it chose. From 1, for example, "Mails" becomes 2 and Job2 must be
      // the scene that loaded.
      int now = SettingsStore::GetInt("Mails");
      EXPECT_EQ(job, kJobs[static_cast<size_t>(now)]);
      seen.insert(now);
    }
    // Equality checks both ways: no job outside the set, and none of the set missing. With two
    // equally likely jobs, 24 draws would miss one of them about once in eight million runs.
    EXPECT_EQ(seen, c.to);
  }
  EXPECT_TRUE(Logged("In 1"));
  EXPECT_TRUE(Logged("In 2"));
}

TEST_F(Navigation, NextPastTheSceneListIsLoggedAndStays) {
  // With one entry only index 0 is valid, so stepping from 0 to 1 asks for a job past the end.
  SceneHandler::Instance()->scenes = {"Job0"};
  EXPECT_EQ(NextFrom(0), "");
  EXPECT_TRUE(Logged("job 1 is not in the scene list"));
  EXPECT_EQ(Active(), "Level");
}

// A settings file damaged or edited outside the game: the values are outside data.
TEST_F(Navigation, OutOfRangeMailKeysFromADamagedFileNeitherCrashNorLockTheMails) {
  const std::string path = SettingsStore::FilePath();
  struct Case {
    const char* file;
    std::string job;      // what Next loads
    int unlockedAfter;    // "UnlockedMails" after the level is completed
  };
  // A negative "Mails" sends Next to Job1, as 0 does, yet unlocks nothing: 0 stays 0 and 3 stays
  // 3. At 2147483647 one more would overflow an int, so the unlocked mail must stay put, and Next
  // makes its random choice, marked here by an empty job.
  const std::vector<Case> cases = {
      {R"({"Mails": -2, "UnlockedMails": 0})", "Job1", 0},
      {R"({"Mails": -2147483648, "UnlockedMails": 3})", "Job1", 3},
      {R"({"Mails": 2147483647, "UnlockedMails": 2147483647})", "", 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file; }
    // The block above has closed the stream and so flushed it; otherwise Reload could read a file
    // still missing its text.
    SettingsStore::Reload();
    // This must run before Next, which overwrites the damaged "Mails" with a valid index.
    ui->UnlockLevel();
    EXPECT_EQ(SettingsStore::GetInt("UnlockedMails"), c.unlockedAfter);
    loaded.clear();
    ui->Next();
    Settle();
    std::string job = loaded.empty() ? "" : loaded.back();
    if (c.job.empty()) {
      EXPECT_TRUE(job == "Job0" || job == "Job1") << job;  // random of the two
    } else {
      EXPECT_EQ(job, c.job);
    }
    int now = SettingsStore::GetInt("Mails");
    EXPECT_TRUE(now >= 0 && now < 3) << now;
    // Next has loaded a new level, and the following case calls UnlockLevel through `ui`.
    Bind();
  }
  EXPECT_TRUE(Logged("\"Mails\" holds -2"));
}

TEST_F(Navigation, SkippingTheFirstLevelUnlocksMailOneLogsTheEventAndAsksForARewardedAd) {
  // First run: neither key exists.
  ui->SkipLevel();
  EXPECT_TRUE(completePanel->activeSelf());
  EXPECT_EQ(SettingsStore::GetInt("UnlockedMails"), 1);
  EXPECT_EQ(facade.events, std::vector<std::string>{"Level0Skiped"});
  EXPECT_EQ(facade.rewarded, 1);

  // A second skip in the same level unlocks nothing more.
  ui->SkipLevel();
  // "Mails" is still 0, so the unlocked mail stays at 1 however often the level is skipped. Once
  // "Mails" is 1, the same call raises it to 2.
  EXPECT_EQ(SettingsStore::GetInt("UnlockedMails"), 1);

  // Replaying mail 1 names it in the event.
  SettingsStore::SetInt("Mails", 1);
  ui->SkipLevel();
  EXPECT_EQ(facade.events.back(), "Level1Skiped");
  EXPECT_EQ(SettingsStore::GetInt("UnlockedMails"), 2);
}

TEST_F(Navigation, SkippingWithoutAdsOrAnalyticsStillUnlocks) {
  // The calls still reach the facade but fail there; the unlock must not depend on their success.
  facade.fail = true;
  ui->SkipLevel();
  EXPECT_EQ(SettingsStore::GetInt("UnlockedMails"), 1);
  EXPECT_TRUE(Logged("No Analytics"));
  EXPECT_TRUE(Logged("ShowRewardedAds failed"));
  FacadeCalls::SetBackend({});  // no layer at all
  ui->SkipLevel();
  EXPECT_TRUE(Logged("no ads facade instance"));
}

TEST_F(Navigation, PauseShowsThePanelAndAsksForAnInterstitialWithoutStoppingTime) {
  ui->Pause();
  EXPECT_TRUE(pausePanel->activeSelf());
  EXPECT_EQ(facade.interstitials, 1);
  // The fake facade keeps the arguments of the latest request, here those that Pause passes.
  EXPECT_FLOAT_EQ(facade.lastTime, 3.0f);
  EXPECT_TRUE(facade.lastConsiderTime);
  // Only the panel marks the pause, so whatever waits on game time goes on behind it.
  EXPECT_EQ(Time::timeScale, 1.0f);
  ui->Resume();
  EXPECT_FALSE(pausePanel->activeSelf());
}

TEST_F(Navigation, SceneButtonsGoThroughTheLoader) {
  struct Case {
    void (UIManager::*op)();
    std::string scene;
  };
  source.Add("Level", [](Scene&) { MakeLevel(); });
  // The order matters: Replay has no target of its own and reloads the scene that LoadScene has
  // just made active.
  const std::vector<Case> cases = {{&UIManager::Home, "MainMenu"},
                                   {&UIManager::LoadScene, "House_1"},
                                   {&UIManager::Replay, "House_1"}};  // the active scene again
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Time::timeScale = 0;  // an ad's stop: the loader lifts it
    loaded.clear();
    (UIManager::Instance()->*c.op)();
    Settle();
    // Comparing the whole list also shows that one press causes exactly one load.
    EXPECT_EQ(loaded, std::vector<std::string>{c.scene});
    EXPECT_EQ(Time::timeScale, 1.0f);
  }
}

TEST_F(Navigation, TheControlsStopTakingInputAtOnceAndFadeLinearly) {
  ui->ControlFader(false);
  // Checked before any frame has run: input is cut in the call itself, while the controls are
  // still fully visible.
  EXPECT_FALSE(controls->interactable);
  EXPECT_FALSE(CanvasGroup::GroupsAllowInteraction(controls->gameObject()));
  // The full fade takes a quarter of a second, so a linear one stands at 1 - 0.125 / 0.25 = 0.5
  // here. The next wait brings the total to 0.275 s, past its end.
  gametest::Seconds(0.125);
  EXPECT_NEAR(controls->alpha, 0.5f, 0.05f);
  gametest::Seconds(0.15);
  EXPECT_FLOAT_EQ(controls->alpha, 0.0f);

  // Fading back in halfway, then out again: the last request wins.
  ui->ControlFader(true);
  EXPECT_TRUE(controls->interactable);
  gametest::Seconds(0.125);
  // If the fade-in kept running beside this one, it could pull alpha back up. The 0.3 s wait
  // outlasts a full fade, so the final value shows which request won.
  ui->ControlFader(false);
  gametest::Seconds(0.3);
  EXPECT_FLOAT_EQ(controls->alpha, 0.0f);
  EXPECT_FALSE(controls->interactable);
  ui->ControlFader(true);
  gametest::Seconds(0.3);
  EXPECT_FLOAT_EQ(controls->alpha, 1.0f);
}

TEST_F(Navigation, TheRewardEffectShowsPlusANumberAtTheTargetForFiveSeconds) {
  GameObject* target = GameObject::Create("Target");
  target->transform()->SetPosition({1, 2, 3});
  target->transform()->SetEulerAngles({0, 90, 0});

  // No template: nothing happens.
  ui->Generate_Effect(target->transform());
  EXPECT_EQ(FindObjectsOfType<FloatingText>().size(), 0u);

  // A text that would live longer than the effect's own five seconds.
  auto tmpl = std::make_shared<Prefab>();
  tmpl->name = "Reward";
  tmpl->root = nlohmann::json::parse(R"({"name": "Reward", "children": [{"name": "Text",
      "components": [{"type": "TextMesh"}, {"type": "FloatingText", "LifeTime": 60}]}]})");
  // The prefab belongs to `tmpl`, which must stay alive while effects are generated from it.
  ui->textFloat = tmpl.get();
  std::set<int> values;
  for (int i = 0; i < 40; ++i) ui->Generate_Effect(target->transform());
  auto texts = FindObjectsOfType<FloatingText>();
  ASSERT_EQ(texts.size(), 40u);
  for (FloatingText* ft : texts) {
    // The text sits on a child of the template, so its parent is the copied root that the effect
    // places.
    GameObject* copy = ft->transform()->parent()->gameObject();
    EXPECT_LT(Vector3::Distance(copy->transform()->position(), {1, 2, 3}), 1e-5f);
    // The copy takes the target's position but not its turn of 90 degrees.
    EXPECT_LT(Quaternion::Angle(copy->transform()->rotation(), Quaternion::identity()), 1e-3f);
    const std::string& s = ft->textMesh->text;
    ASSERT_EQ(s[0], '+') << s;
    int n = std::stoi(s.substr(1));
    EXPECT_GE(n, 5);
    EXPECT_LE(n, 99);
    values.insert(n);
  }
  EXPECT_GT(values.size(), 10u);  // really drawn, not one fixed value
  // The two waits, 4.9 s and then 0.2 s, put one check on each side of the five-second limit.
  gametest::Seconds(4.9);
  EXPECT_EQ(FindObjectsOfType<FloatingText>().size(), 40u);
  gametest::Seconds(0.2);
  gametest::Frames(1);
  EXPECT_EQ(FindObjectsOfType<FloatingText>().size(), 0u);

  ui->Generate_Effect(nullptr);  // no target: nothing
  EXPECT_EQ(FindObjectsOfType<FloatingText>().size(), 0u);
}

TEST_F(Navigation, RateUsOpensTheStorePageThroughTheFacadeOrDirectly) {
  ui->RateUs();
  EXPECT_EQ(facade.ratings, 1);
  EXPECT_TRUE(OpenLink::opened().empty());
  // Without a backend RateUs opens the page itself; with one it leaves that to the facade, so no
  // link was recorded above.
  FacadeCalls::SetBackend({});
  ui->RateUs();
  ASSERT_EQ(OpenLink::opened().size(), 1u);
  EXPECT_EQ(OpenLink::opened()[0], "https://play.google.com/store/apps/details?id=com.vela.vostrel");
}

TEST_F(Navigation, TheOperationsAreReachableFromSceneData) {
  // The second registration block merges with the first: fields and operations both resolve.
  std::string err;
  // CallOp finds the operation by its name and takes the arguments as a JSON array, empty when
  // there are none.
  EXPECT_TRUE(data::CallOp(ui, "ControlFader", nlohmann::json::array({false}), &err)) << err;
  EXPECT_FALSE(controls->interactable);
  EXPECT_TRUE(data::CallOp(ui, "Pause", nlohmann::json::array(), &err)) << err;
  EXPECT_TRUE(pausePanel->activeSelf());
  EXPECT_TRUE(data::CallOp(ui, "UnlockLevel", nlohmann::json::array(), &err)) << err;
  const data::TypeInfo* t = data::Registry::Find("UIManager");
  ASSERT_NE(t, nullptr);
  // These are looked up but not called, since several of them would load another scene.
  for (const char* op : {"Resume", "Replay", "LoadScene", "Home", "RateUs", "Next", "SkipLevel", "Generate_Effect"})
    EXPECT_NE(t->FindOp(op), nullptr) << op;
  void* self = ui;
  EXPECT_NE(t->FindField("pausePanel", self), nullptr);
}

}  // namespace
