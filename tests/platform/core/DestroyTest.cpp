/*
 * Destroys objects and components at awkward moments and checks what is left: from their own
 * hooks, from another object's Update, during a scene's teardown, during activation and across a
 * scene load. A parameterized test drives one component that destroys itself or its object from a
 * chosen hook, and the plain tests below build small object trees for the other situations.
 * Results are read in two ways: Ref handles tell whether something still exists, and the shared
 * Calls() log, filled by Probe and cleared by CoreFixture, tells which hooks ran and how often.
 * Destroy takes effect at the end of a frame and DestroyImmediate at once, so most checks depend
 * on how many frames were stepped before them.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "platform/core/Find.h"

using namespace eng;
using namespace coretest;
using Seq = std::vector<std::string>;

namespace {

enum class When { Awake, OnEnable, Start, Update, LateUpdate, FixedUpdate, Routine, OnDisable, OnDestroy };
// The order must match the whats array in CaseName, which is indexed by the enum's value.
enum class What { Object, ObjectImmediate, Self, SelfImmediate };

const char* Name(When w) {
  switch (w) {
    case When::Awake: return "Awake";
    case When::OnEnable: return "OnEnable";
    case When::Start: return "Start";
    case When::Update: return "Update";
    case When::LateUpdate: return "LateUpdate";
    case When::FixedUpdate: return "FixedUpdate";
    case When::Routine: return "Routine";
    case When::OnDisable: return "OnDisable";
    case When::OnDestroy: return "OnDestroy";
  }
  return "?";
}

// Lives in the test body rather than in the component, so the counts can still be read after the
// component is gone.
struct Counters {
  int enables = 0, disables = 0, destroys = 0;
  bool fired = false;
};

// Destroys its own object or itself from one chosen hook, and counts its own hooks.
struct SelfDestroyer : Component {
  When when;
  What what;
  Counters* n;
  SelfDestroyer(When w, What x, Counters* c) : when(w), what(x), n(c) {}

  void Fire(When w) {
    // The fired flag is set before the destroy call, because that call can run further hooks of
    // this same component before it returns. It also keeps a repeating hook such as Update from
    // asking again on the next frame.
    if (w != when || n->fired) return;
    n->fired = true;
    switch (what) {
      case What::Object: GameObject::Destroy(gameObject()); break;
      case What::ObjectImmediate: GameObject::DestroyImmediate(gameObject()); break;
      case What::Self: GameObject::Destroy(this); break;
      case What::SelfImmediate: GameObject::DestroyImmediate(this); break;
    }
  }
  // The first wait moves the destroy out of OnEnable, where the routine is started, into a later
  // frame's routine step. Going past the second wait means the routine outlived its owner, which
  // is reported as a failure.
  Routine Body() {
    co_await NextFrame();
    Fire(When::Routine);
    co_await NextFrame();  // never resumes once destroyed
    ADD_FAILURE() << "routine resumed after its owner was destroyed";
  }
  void Awake() override { Fire(When::Awake); }
  void OnEnable() override {
    ++n->enables;
    // Started only for the Routine cases; in the others the body would reach its ADD_FAILURE on a
    // component that may still be alive.
    if (when == When::Routine) StartRoutine(Body());
    Fire(When::OnEnable);
  }
  void Start() override { Fire(When::Start); }
  void Update() override { Fire(When::Update); }
  void LateUpdate() override { Fire(When::LateUpdate); }
  void FixedUpdate() override { Fire(When::FixedUpdate); }
  void OnDisable() override {
    ++n->disables;
    Fire(When::OnDisable);
  }
  void OnDestroy() override {
    // Counted before Fire, so a teardown entered again from inside the hook would show up as a
    // second destroy.
    ++n->destroys;
    Fire(When::OnDestroy);
  }
};

struct DestroyCase {
  When when;
  What what;
};

// GoogleTest needs these names to be unique and made of letters, digits and underscores. For
// example {Start, Self} becomes "Start_Self".
std::string CaseName(const ::testing::TestParamInfo<DestroyCase>& i) {
  static const char* whats[] = {"Object", "ObjectImmediate", "Self", "SelfImmediate"};
  return std::string(Name(i.param.when)) + "_" + whats[static_cast<int>(i.param.what)];
}

class DestroyFromInside : public CoreFixture, public ::testing::WithParamInterface<DestroyCase> {};

}  // namespace

// Every way an object or component can destroy itself from its own callbacks: no crash (the
// sanitizer build checks the memory side), teardown hooks exactly once, references empty.
TEST_P(DestroyFromInside, EndsCleanlyWithTeardownOnce) {
  const DestroyCase c = GetParam();
  Counters n;
  // Built inactive so that Awake runs with every component already in place.
  GameObject* go = GameObject::Create("Victim");
  go->SetActive(false);
  // One Probe sits before the destroyer and one after it, so the test sees what happens to
  // neighbours on both sides when the component list changes during a walk over it.
  Probe* sibling = go->AddComponent<Probe>("sib");
  auto* d = go->AddComponent<SelfDestroyer>(c.when, c.what, &n);
  go->AddComponent<Probe>("after");
  go->SetActive(true);
  // From here on the objects are reached through Refs, since the raw pointers may dangle once the
  // frames have run.
  Ref<GameObject> goRef(go);
  Ref<Component> selfRef(d);
  Ref<Component> sibRef(sibling);

  // Three frames are 0.05 s of game time. That has to be enough for a fixed step and for the
  // routine's second part, or n.fired stays false below.
  Frames(3);
  // Hooks that only run on teardown need a push.
  const bool teardownHook = c.when == When::OnDisable || c.when == When::OnDestroy;
  if (teardownHook) {
    ASSERT_TRUE(goRef);
    GameObject::Destroy(goRef.Get());
    Frames(1);
  }
  const char* at = Name(c.when);
  EXPECT_TRUE(n.fired) << at;
  // A teardown hook fires only because the whole object was destroyed just above, so the object is
  // gone even when the component asked to destroy only itself.
  const bool objectGone = c.what == What::Object || c.what == What::ObjectImmediate || teardownHook;
  EXPECT_FALSE(selfRef) << at;
  EXPECT_EQ(bool(goRef), !objectGone) << at;
  EXPECT_EQ(bool(sibRef), !objectGone) << at;
  EXPECT_EQ(n.destroys, 1) << at;
  // Compared with each other rather than with 1: a component destroyed in Awake may never be
  // enabled, and then both counts are 0.
  EXPECT_EQ(n.disables, n.enables) << at;
  EXPECT_LE(n.enables, 1) << at;
  // Whatever went down went down whole: OnDestroy after Awake, OnDisable after OnEnable.
  for (const char* p : {"sib", "after"}) {
    std::string s(p);
    // If the object is gone, teardown hooks must pair with the setup hooks that really ran: a
    // Probe that never got Awake must not get OnDestroy either. If only the component went, its
    // neighbours must have had no teardown at all.
    EXPECT_EQ(CountOf(s + ".OnDisable"), objectGone ? CountOf(s + ".OnEnable") : 0) << at << " " << s;
    EXPECT_EQ(CountOf(s + ".OnDestroy"), objectGone ? CountOf(s + ".Awake") : 0) << at << " " << s;
    EXPECT_LE(CountOf(s + ".OnDestroy"), 1) << at << " " << s;
  }
  Frames(2);  // nothing left behind runs
}

// 22 of the 36 possible pairs. OnDisable and OnDestroy use only the immediate forms, which
// re-enter a teardown already in progress.
INSTANTIATE_TEST_SUITE_P(
    AllHooks, DestroyFromInside,
    ::testing::Values(
        DestroyCase{When::Awake, What::ObjectImmediate}, DestroyCase{When::Awake, What::SelfImmediate},
        DestroyCase{When::Awake, What::Object}, DestroyCase{When::OnEnable, What::ObjectImmediate},
        DestroyCase{When::OnEnable, What::SelfImmediate}, DestroyCase{When::OnEnable, What::Object},
        DestroyCase{When::Start, What::ObjectImmediate}, DestroyCase{When::Start, What::Self},
        DestroyCase{When::Update, What::Object}, DestroyCase{When::Update, What::ObjectImmediate},
        DestroyCase{When::Update, What::Self}, DestroyCase{When::Update, What::SelfImmediate},
        DestroyCase{When::LateUpdate, What::ObjectImmediate},
        DestroyCase{When::FixedUpdate, What::ObjectImmediate},
        DestroyCase{When::FixedUpdate, What::SelfImmediate},
        DestroyCase{When::Routine, What::ObjectImmediate}, DestroyCase{When::Routine, What::SelfImmediate},
        DestroyCase{When::Routine, What::Object},
        DestroyCase{When::OnDisable, What::ObjectImmediate},
        DestroyCase{When::OnDisable, What::SelfImmediate},
        DestroyCase{When::OnDestroy, What::ObjectImmediate},
        DestroyCase{When::OnDestroy, What::SelfImmediate}),
    CaseName);

TEST_F(CoreFixture, RefsEmptyAtEndOfFrameAfterDestroyAndAtOnceAfterDestroyImmediate) {
  GameObject* a = GameObject::Create("A");
  GameObject* child = GameObject::Create("Child");
  child->transform()->SetParent(a->transform(), false);
  Probe* pc = child->AddComponent<Probe>("c");
  GameObject* b = GameObject::Create("B");
  Probe* pb = b->AddComponent<Probe>("b");
  Ref<GameObject> ra(a), rchild(child), rb(b);
  Ref<Probe> rpc(pc), rpb(pb);
  Ref<Transform> rta(a->transform());

  GameObject::Destroy(a);
  // Destroy only marks the object until the frame ends, so its child and the child's component are
  // still reachable too.
  EXPECT_TRUE(ra && rchild && rpc);
  EXPECT_TRUE(a->IsDestroying());
  GameObject::DestroyImmediate(b);
  EXPECT_FALSE(rb);
  EXPECT_FALSE(rpb);
  EXPECT_EQ(GameObject::Find("B"), nullptr);
  Engine::Step(kFrame);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rchild);  // children go with their parent
  EXPECT_FALSE(rpc);
  EXPECT_FALSE(rta);
  // B left at once and A at the end of the frame; Child was never counted apart from A, being
  // parented under it.
  EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 0);

  // A fresh object may take a freed slot; old handles still read empty.
  for (int i = 0; i < 8; ++i) GameObject::Create("New" + std::to_string(i));
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
  EXPECT_EQ(ra, nullptr);
}

TEST_F(CoreFixture, DelayedDestroyWaitsForGameTime) {
  GameObject* a = GameObject::Create("A");
  Ref<GameObject> ra(a);
  GameObject::Destroy(a, 0.5f);
  Frames(20);  // 0.33 s
  EXPECT_TRUE(ra);
  Time::timeScale = 0;
  Frames(60);
  EXPECT_TRUE(ra);  // game time stands still
  Time::timeScale = 1;
  // 20 frames before the pause and 12 after it make 32/60 = 0.533 s of game time, just past the
  // 0.5 s delay. The 60 frames at time scale 0 add nothing.
  Frames(12);
  EXPECT_FALSE(ra);
}

// A is created first and its Update is expected to run before V's, so V is gone before its first
// turn. In the second frame the Ref is empty and Killer does nothing, while W has updated once per
// frame.
TEST_F(CoreFixture, DestroyingASiblingDuringUpdateSkipsItsUpdateAndKeepsOthers) {
  struct Killer : Component {
    Ref<GameObject> victim;
    void Update() override {
      if (victim) GameObject::DestroyImmediate(victim.Get());
    }
  };
  GameObject* a = GameObject::Create("A");
  auto* k = a->AddComponent<Killer>();
  GameObject* v = GameObject::Create("V");
  v->AddComponent<Probe>("v");
  GameObject* w = GameObject::Create("W");
  w->AddComponent<Probe>("w");
  k->victim = v;
  Frames(2);
  EXPECT_EQ(CountOf("v.Update"), 0);
  EXPECT_EQ(CountOf("v.OnDestroy"), 1);
  EXPECT_EQ(CountOf("w.Update"), 2);
}

// Components that destroy objects (their own among them) while a scene is torn down.
TEST_F(CoreFixture, TeardownCallbacksThatDestroyObjectsDoNotMakeOthersMissTheirs) {
  struct Chain : Component {
    Ref<GameObject> other;
    void OnDestroy() override {
      if (other) GameObject::DestroyImmediate(other.Get());
    }
  };
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  GameObject* c = GameObject::Create("C");
  GameObject* d = GameObject::Create("D");
  a->AddComponent<Chain>()->other = a;  // its own object, from inside its teardown
  b->AddComponent<Probe>("b");
  b->AddComponent<Chain>()->other = d;  // a later root
  c->AddComponent<Probe>("c");
  d->AddComponent<Probe>("d");
  SceneManager::GetActiveScene()->DestroyAll();
  EXPECT_EQ(CountOf("b.OnDestroy"), 1);  // not skipped when A left the root list early
  EXPECT_EQ(CountOf("c.OnDestroy"), 1);
  // D is destroyed from B's teardown while DestroyAll is still working through the roots, and must
  // not be torn down a second time when its own turn comes.
  EXPECT_EQ(CountOf("d.OnDestroy"), 1);
  Frames(1);
}

TEST_F(CoreFixture, ActivationSurvivesComponentsThatRemoveThemselves) {
  struct Vanish : Component {
    void Awake() override { GameObject::DestroyImmediate(this); }
  };
  GameObject* go = GameObject::Create("A");
  go->SetActive(false);
  go->AddComponent<Probe>("first");
  go->AddComponent<Vanish>();
  go->AddComponent<Probe>("next");
  GameObject* child1 = GameObject::Create("C1");
  // Parented under the inactive object before the component is added, so that OnEnable waits for
  // the SetActive(true) below instead of running during setup.
  child1->transform()->SetParent(go->transform(), false);
  struct VanishObject : Component {
    void OnEnable() override { GameObject::DestroyImmediate(gameObject()); }
  };
  child1->AddComponent<VanishObject>();
  GameObject* child2 = GameObject::Create("C2");
  child2->transform()->SetParent(go->transform(), false);
  child2->AddComponent<Probe>("c2");
  // Both walks lose an entry while they run: Vanish leaves the component list and C1 leaves the
  // child list. A plain index loop would then step over "next" and C2, which slide into the freed
  // places.
  go->SetActive(true);
  EXPECT_EQ(CountOf("first.OnEnable"), 1);
  EXPECT_EQ(CountOf("next.Awake"), 1);  // the component after the vanished one
  EXPECT_EQ(CountOf("next.OnEnable"), 1);
  EXPECT_EQ(CountOf("c2.OnEnable"), 1);  // the sibling after the vanished child
  EXPECT_EQ(go->transform()->childCount(), 1);
  Frames(1);
  EXPECT_EQ(CountOf("next.Update"), 1);
}

TEST_F(CoreFixture, DontDestroyOnLoadObjectsSurviveASingleLoad) {
  // The builder creates its object in the scene it is handed, not in whichever scene is active at
  // that moment.
  source.scenes["Next"] = [](Scene& s) { GameObject::Create("Fresh", &s); };
  GameObject* keep = GameObject::Create("Keep");
  GameObject* keepChild = GameObject::Create("KeepChild");
  keepChild->transform()->SetParent(keep->transform(), false);
  keepChild->AddComponent<Probe>("k");
  GameObject* lose = GameObject::Create("Lose");
  lose->AddComponent<Probe>("l");
  GameObject::DontDestroyOnLoad(keepChild);  // moves the whole tree from its root
  EXPECT_EQ(keep->scene(), SceneManager::PersistentScene());
  Ref<GameObject> rk(keep), rkc(keepChild), rl(lose);

  ASSERT_TRUE(SceneManager::LoadScene("Next"));
  Frames(2);
  EXPECT_TRUE(rk);
  EXPECT_TRUE(rkc);
  EXPECT_FALSE(rl);
  EXPECT_EQ(CountOf("l.OnDestroy"), 1);
  EXPECT_EQ(CountOf("k.OnDestroy"), 0);
  EXPECT_EQ(CountOf("k.Update"), 2);  // persistent objects go on ticking
  EXPECT_EQ(GameObject::Find("Keep/KeepChild"), keepChild);
  EXPECT_NE(GameObject::Find("Fresh"), nullptr);
  // The persistent scene is not included in the count, though Find and FindObjectsOfType do reach
  // the objects in it.
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(FindObjectsOfType<Probe>().size(), 1u);
}
