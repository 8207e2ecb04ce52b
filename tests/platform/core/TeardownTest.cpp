// Tearing many objects down at once (a scene unload, a destroy queue, one parent with many
// children): the components that stay keep ticking exactly as before, once each and in their
// order, and the ones that go stop their routines.
#include <gtest/gtest.h>

#include <functional>

#include "CoreTestSupport.h"
#include "platform/core/Routine.h"

using namespace eng;
using namespace coretest;

namespace {

struct Ticker : Component {
  std::string label;
  explicit Ticker(std::string l) : label(std::move(l)) {}
  void Update() override { Calls().push_back(label); }
  void LateUpdate() override { Calls().push_back(label + ".late"); }
};

// Enables another component from its own teardown, while the lists are being emptied.
struct Reviver : Component {
  Ref<Component> target;
  void OnDisable() override {
    if (Component* t = target.Get()) t->SetEnabled(true);
  }
};

std::vector<std::string> UpdatesOf(int frames) {
  Calls().clear();
  Frames(frames);
  std::vector<std::string> out;
  for (auto& c : Calls())
    if (c.find('.') == std::string::npos) out.push_back(c);
  return out;
}

struct Teardown {
  const char* name;
  // Receives the objects that must go (all roots of the active scene, or children of `parent`).
  std::function<void(std::vector<GameObject*>&, GameObject* parent)> run;
  bool underOneParent;  // the doomed objects are children of one parent that stays
};

TEST_F(CoreFixture, SurvivorsOfAMassTeardownTickOnceEachInTheirOrder) {
  source.scenes["Next"] = [](Scene& s) { GameObject::Create("Fresh", &s); };
  const Teardown ways[] = {
      {"scene replaced by a load",
       [](std::vector<GameObject*>&, GameObject*) {
         ASSERT_TRUE(SceneManager::LoadScene("Next"));
         Engine::Step(kFrame);
       },
       false},
      {"scene destroyed whole",
       [](std::vector<GameObject*>&, GameObject*) { SceneManager::GetActiveScene()->DestroyAll(); }, false},
      {"destroy queue",
       [](std::vector<GameObject*>& doomed, GameObject*) {
         for (GameObject* g : doomed) GameObject::Destroy(g);
         Engine::Step(kFrame);
       },
       false},
      {"each child at once",
       [](std::vector<GameObject*>& doomed, GameObject*) {
         for (GameObject* g : doomed) GameObject::DestroyImmediate(g);
       },
       true},
      {"their parent at once",
       [](std::vector<GameObject*>&, GameObject* parent) { GameObject::DestroyImmediate(parent); }, true},
  };
  for (const Teardown& w : ways) {
    SCOPED_TRACE(w.name);
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
    // Twelve ticking objects, three of them staying, spread through the list so that what is
    // left is not a prefix of it; one staying object is disabled until a dying one enables it.
    GameObject* keeper = GameObject::Create("Keeper");
    GameObject::DontDestroyOnLoad(keeper);
    GameObject* parent = w.underOneParent ? GameObject::Create("Parent") : nullptr;
    std::vector<GameObject*> doomed;
    std::vector<Ticker*> kept;
    Ticker* sleeper = nullptr;
    for (int i = 0; i < 12; ++i) {
      const bool stays = i == 2 || i == 7 || i == 11;
      GameObject* g = GameObject::Create((stays ? "k" : "d") + std::to_string(i));
      g->AddComponent<Ticker>((stays ? "keep" : "die") + std::to_string(i));
      if (stays) {
        g->transform()->SetParent(keeper->transform(), false);
        kept.push_back(g->GetComponent<Ticker>());
      } else {
        if (parent) g->transform()->SetParent(parent->transform(), false);
        doomed.push_back(g);
      }
    }
    GameObject* late = GameObject::Create("LateKeep");
    late->transform()->SetParent(keeper->transform(), false);
    sleeper = late->AddComponent<Ticker>("woken");
    sleeper->SetEnabled(false);
    doomed.back()->AddComponent<Reviver>()->target = sleeper;
    if (parent) GameObject::DontDestroyOnLoad(parent);  // only its children go
    ASSERT_EQ(UpdatesOf(1).size(), 12u);  // all started and listed

    w.run(doomed, parent);
    EXPECT_EQ(UpdatesOf(2), (std::vector<std::string>{"keep2", "keep7", "keep11", "woken",  //
                                                       "keep2", "keep7", "keep11", "woken"}));
    EXPECT_EQ(Engine::UpdateListSize(), 4u);
    // Every slot still points at its component: taking one off takes exactly that one.
    kept[1]->SetEnabled(false);
    GameObject* fresh = GameObject::Create("After", SceneManager::PersistentScene());
    fresh->AddComponent<Ticker>("after");
    EXPECT_EQ(UpdatesOf(1), (std::vector<std::string>{"keep2", "keep11", "woken", "after"}));
    kept[1]->SetEnabled(true);
    EXPECT_EQ(UpdatesOf(1), (std::vector<std::string>{"keep2", "keep11", "woken", "after", "keep7"}));
  }
}

// A component with a routine that runs until stopped.
struct Looper : Component {
  int ticks = 0;
  bool start = true;
  Routine Loop() {
    for (;;) {
      co_await NextFrame();
      ++ticks;
    }
  }
  Routine Once() { co_return; }
  void Start() override {
    if (start) StartRoutine(Loop());
  }
};

TEST_F(CoreFixture, ATeardownStopsTheRoutinesOfTheComponentsThatGoAndOnlyThose) {
  GameObject* keeper = GameObject::Create("Keeper");
  GameObject::DontDestroyOnLoad(keeper);
  auto* kept = keeper->AddComponent<Looper>();
  std::vector<Ref<Component>> gone;
  int goneTicks = 0;
  Looper* lastGone = nullptr;
  for (int i = 0; i < 6; ++i) {
    GameObject* g = GameObject::Create("L" + std::to_string(i));
    auto* l = g->AddComponent<Looper>();
    l->start = i % 2 == 0;  // every other one never starts a routine
    g->AddComponent<Probe>("p" + std::to_string(i));
    gone.emplace_back(l);
    lastGone = l;
  }
  Frames(3);
  lastGone->StartRoutine(lastGone->Once());  // ran to its end at once: nothing left to stop
  EXPECT_EQ(Routines::Count(), 4u);
  for (auto& r : gone) goneTicks += static_cast<Looper*>(r.Get())->ticks;
  EXPECT_GT(goneTicks, 0);

  SceneManager::GetActiveScene()->DestroyAll();
  EXPECT_EQ(Routines::Count(), 1u);  // the kept one's
  for (auto& r : gone) EXPECT_FALSE(r);
  int before = kept->ticks;
  Frames(3);
  EXPECT_EQ(kept->ticks, before + 3);
  EXPECT_EQ(CountOf("p5.OnDestroy"), 1);
}

}  // namespace
