// Objects and components share slots of the object pool with the objects before and after them:
// a freed slot is the next object's, so what was written into a live object must stay its own,
// a handle to the object that had the slot before must read as gone, and an object that outlives
// its scene must keep its contents while the scenes around it come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "CoreTestSupport.h"
#include "platform/core/ObjectPool.h"

using namespace eng;
using namespace coretest;

namespace {

// A component of a given size that fills its whole body with a pattern of its id.
struct Sized : Component {
  uint32_t id = 0;
  virtual size_t bodySize() const = 0;
  virtual unsigned char* body() = 0;
  void Fill(uint32_t newId) {
    id = newId;
    unsigned char* b = body();
    for (size_t i = 0; i < bodySize(); ++i) b[i] = static_cast<unsigned char>(id * 31 + i * 7);
  }
  bool Intact() {
    unsigned char* b = body();
    for (size_t i = 0; i < bodySize(); ++i)
      if (b[i] != static_cast<unsigned char>(id * 31 + i * 7)) return false;
    return true;
  }
  virtual size_t objectSize() const = 0;
};

template <size_t N, size_t Align = alignof(std::max_align_t)>
struct alignas(Align) Blob : Sized {
  unsigned char bytes[N];
  size_t bodySize() const override { return N; }
  unsigned char* body() override { return bytes; }
  size_t objectSize() const override { return sizeof(*this); }
};

struct Made {
  Ref<GameObject> go;
  Sized* comp;
};

// Adds one component of kind k (cycling through every size) to a new object.
Sized* AddOfKind(GameObject* go, int k) {
  switch (k % 6) {
    case 0: return go->AddComponent<Blob<1>>();
    case 1: return go->AddComponent<Blob<40>>();     // shares a size with other small objects
    case 2: return go->AddComponent<Blob<41>>();     // one byte more: the next size up
    case 3: return go->AddComponent<Blob<700>>();
    case 4: return go->AddComponent<Blob<3000>>();   // larger than any pooled size
    default: return go->AddComponent<Blob<24, 64>>();  // over-aligned
  }
}

TEST_F(CoreFixture, LiveObjectsNeverShareMemoryAsSlotsAreFreedAndTakenAgain) {
  std::vector<Made> live;
  uint32_t nextId = 1;
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 60; ++i) {
      GameObject* go = GameObject::Create("o" + std::to_string(nextId));
      Sized* c = AddOfKind(go, i + round);
      c->Fill(nextId++);
      live.push_back({go, c});
    }
    // Every third (a different third each round) goes; its slots are free after the frame.
    std::vector<Made> kept;
    for (size_t i = 0; i < live.size(); ++i) {
      if ((i + static_cast<size_t>(round)) % 3 == 0) GameObject::Destroy(live[i].go.Get());
      else kept.push_back(live[i]);
    }
    Engine::Step(kFrame);
    live = std::move(kept);
  }
  ASSERT_FALSE(live.empty());
  struct Range {
    uintptr_t begin, end;
  };
  std::vector<Range> ranges;
  for (auto& m : live) {
    ASSERT_TRUE(m.go) << "a live object reads as destroyed";
    EXPECT_EQ(m.comp->gameObject(), m.go.Get());
    EXPECT_EQ(m.go->GetComponent<Sized>(), m.comp);
    EXPECT_TRUE(m.comp->Intact()) << "component " << m.comp->id << " was overwritten";
    ranges.push_back({reinterpret_cast<uintptr_t>(m.comp), reinterpret_cast<uintptr_t>(m.comp) + m.comp->objectSize()});
    ranges.push_back({reinterpret_cast<uintptr_t>(m.go.Get()),
                      reinterpret_cast<uintptr_t>(m.go.Get()) + sizeof(GameObject)});
    ranges.push_back({reinterpret_cast<uintptr_t>(m.go->transform()),
                      reinterpret_cast<uintptr_t>(m.go->transform()) + sizeof(Transform)});
  }
  std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
  for (size_t i = 1; i < ranges.size(); ++i) EXPECT_LE(ranges[i - 1].end, ranges[i].begin) << "overlap at " << i;
  for (auto& m : live)
    if (dynamic_cast<Blob<24, 64>*>(m.comp)) EXPECT_EQ(reinterpret_cast<uintptr_t>(m.comp) % 64, 0u);
}

// A destroyed object's slot goes to the next object of its size; handles to the old one (its
// object and its components) must not find the new one.
TEST_F(CoreFixture, HandlesToAnObjectWhoseSlotWasTakenAgainReadAsDestroyed) {
  GameObject* old = GameObject::Create("Old");
  auto* oldComp = old->AddComponent<Blob<40>>();
  oldComp->Fill(7);
  Ref<GameObject> oldRef(old);
  Ref<Blob<40>> oldCompRef(oldComp);
  Ref<Transform> oldTf(old->transform());
  const std::set<const void*> oldSlots{old, old->transform()};
  const void* oldCompAddr = oldComp;
  GameObject::Destroy(old);
  Engine::Step(kFrame);

  GameObject* fresh = GameObject::Create("Fresh");
  auto* freshComp = fresh->AddComponent<Blob<40>>();
  freshComp->Fill(8);
  if (ObjectPool::Pooling()) {
    EXPECT_EQ((std::set<const void*>{fresh, fresh->transform()}), oldSlots) << "the freed slots were not the next object's";
    EXPECT_EQ(static_cast<const void*>(freshComp), oldCompAddr);
  }
  EXPECT_FALSE(oldRef);
  EXPECT_FALSE(oldCompRef);
  EXPECT_FALSE(oldTf);
  EXPECT_EQ(GameObject::Find("Old"), nullptr);
  EXPECT_EQ(GameObject::Find("Fresh"), fresh);
  Ref<Blob<40>> freshRef(freshComp);
  EXPECT_EQ(freshRef.Get(), freshComp);
  EXPECT_TRUE(freshComp->Intact());
}

// Holds data in every kind of member, ticks, and counts its own teardown.
struct Keeper : Component {
  std::string text;
  std::vector<int> numbers;
  int updates = 0;
  static inline int destroyed = 0;
  const char* TypeName() const override { return "Keeper"; }
  void Update() override { ++updates; }
  void OnDestroy() override { ++destroyed; }
};

TEST_F(CoreFixture, AnObjectMovedOutOfItsSceneKeepsItsContentsWhileLaterScenesReuseSlots) {
  Keeper::destroyed = 0;
  source.scenes["Crowd"] = [](Scene& s) {
    for (int i = 0; i < 200; ++i) {
      GameObject* g = GameObject::Create("c" + std::to_string(i), &s);
      g->AddComponent<Keeper>()->text = "crowd";
      g->AddComponent<Blob<40>>()->Fill(1000 + static_cast<uint32_t>(i));
    }
  };
  GameObject* keep = GameObject::Create("Keep");
  GameObject* child = GameObject::Create("KeepChild");
  child->transform()->SetParent(keep->transform(), false);
  auto* k = child->AddComponent<Keeper>();
  k->text = "a text longer than any small-string buffer";
  k->numbers = {1, 2, 3, 5, 8};
  auto* blob = keep->AddComponent<Blob<700>>();
  blob->Fill(99);
  GameObject::DontDestroyOnLoad(child);  // moves its root, with the child
  for (int i = 0; i < 10; ++i) GameObject::Create("leftover" + std::to_string(i))->AddComponent<Keeper>();
  Frames(1);
  for (int load = 0; load < 4; ++load) {
    ASSERT_TRUE(SceneManager::LoadScene("Crowd"));
    Frames(2);
  }
  EXPECT_EQ(Keeper::destroyed, 10 + 3 * 200) << "the leftovers and three crowds go, the kept one stays";
  ASSERT_EQ(GameObject::Find("KeepChild"), child);
  EXPECT_EQ(child->GetComponent<Keeper>(), k);
  EXPECT_EQ(k->text, "a text longer than any small-string buffer");
  EXPECT_EQ(k->numbers, (std::vector<int>{1, 2, 3, 5, 8}));
  EXPECT_EQ(k->updates, 1 + 4 * 2);
  EXPECT_TRUE(blob->Intact());
  EXPECT_EQ(keep->GetComponent<Blob<700>>(), blob);
  Engine::Shutdown();
  EXPECT_EQ(Keeper::destroyed, 10 + 4 * 200 + 1);
}

// Reads a component torn down before it in the same unload, through a raw pointer.
struct Reader : Component {
  Keeper* earlier = nullptr;
  static inline std::vector<std::string> seen;
  void OnDestroy() override {
    seen.push_back(earlier->text + "/" + std::to_string(earlier->numbers.size()) + "/" +
                   earlier->gameObject()->name + "/" + earlier->TypeName());
  }
};

// An Awake that destroys an object of the same load, at once or at the end of the frame: the
// rest of the load is built, the destroyed ones' handles read as gone once their slots are
// someone else's, and a teardown hook may still read what went before it.
struct Destroyer : Component {
  Ref<GameObject> victim;
  bool now = false;
  void Awake() override {
    GameObject* v = victim.Get();
    if (!v) return;
    if (now) GameObject::DestroyImmediate(v);
    else GameObject::Destroy(v);
  }
};

TEST_F(CoreFixture, DestroyDuringALoadAndRawReadsDuringTheUnloadAfterIt) {
  Keeper::destroyed = 0;
  Reader::seen.clear();
  for (bool now : {true, false}) {
    SCOPED_TRACE(now ? "DestroyImmediate in Awake" : "Destroy in Awake");
    source.scenes["Level"] = [now](Scene& s) {
      GameObject* a = GameObject::Create("A", &s);
      auto* destroyer = a->AddComponent<Destroyer>();
      destroyer->now = now;
      GameObject* b = GameObject::Create("B", &s);
      destroyer->victim = b;
      b->AddComponent<Keeper>()->text = "b";
      b->AddComponent<Blob<41>>()->Fill(5);
      GameObject* c = GameObject::Create("C", &s);
      auto* ck = c->AddComponent<Keeper>();
      ck->text = "c is read after it went";
      ck->numbers = {4, 4};
      GameObject* d = GameObject::Create("D", &s);
      d->AddComponent<Reader>()->earlier = ck;
    };
    ASSERT_TRUE(SceneManager::LoadScene("Level"));
    Frames(2);
    Scene* level = SceneManager::GetActiveScene();
    ASSERT_EQ(level->rootCount(), 3);  // B went
    EXPECT_EQ(GameObject::Find("B"), nullptr);
    // B's slots are free now: new objects of its sizes take them, and B still reads as gone.
    std::vector<Ref<GameObject>> after;
    for (int i = 0; i < 8; ++i) {
      GameObject* g = GameObject::Create("New" + std::to_string(i));
      g->AddComponent<Blob<41>>()->Fill(50 + static_cast<uint32_t>(i));
      after.emplace_back(g);
    }
    EXPECT_EQ(GameObject::Find("B"), nullptr);
    for (auto& r : after) {
      ASSERT_TRUE(r);
      EXPECT_TRUE(r->GetComponent<Blob<41>>()->Intact());
    }
    ASSERT_EQ(GameObject::Find("C")->GetComponent<Keeper>()->text, "c is read after it went");
    source.scenes["Empty"] = [](Scene&) {};
    ASSERT_TRUE(SceneManager::LoadScene("Empty"));
    Frames(2);
  }
  EXPECT_EQ(Reader::seen, (std::vector<std::string>{"c is read after it went/2/C/Keeper",
                                                    "c is read after it went/2/C/Keeper"}));
  // C twice; B only when it was destroyed after its own Awake (queued), never when destroyed
  // before it woke.
  EXPECT_EQ(Keeper::destroyed, 3);
}

}  // namespace

// A scene loaded again takes the slots of an earlier load in the same order, front to back,
// not backwards: the walks over a freshly loaded scene then run through memory the way the
// first load laid it out.
TEST_F(CoreFixture, AReloadedSceneTakesTheSlotsOfAnEarlierLoadInTheSameOrder) {
  if (!ObjectPool::Pooling()) GTEST_SKIP() << "every object is a heap block of its own here";
  source.scenes["Rows"] = [](Scene& s) {
    for (int i = 0; i < 40; ++i) GameObject::Create("r" + std::to_string(i), &s)->AddComponent<Blob<500>>();
  };
  std::vector<std::vector<const void*>> loads;
  for (int load = 0; load < 4; ++load) {
    ASSERT_TRUE(SceneManager::LoadScene("Rows"));
    Frames(1);
    std::vector<const void*> at;
    for (int i = 0; i < 40; ++i) {
      GameObject* g = GameObject::Find("r" + std::to_string(i));
      ASSERT_NE(g, nullptr);
      at.push_back(g->GetComponent<Blob<500>>());
    }
    loads.push_back(at);
  }
  // A load is built before the scene it replaces goes, so each load takes the slots of the
  // load two before it.
  EXPECT_EQ(loads[2], loads[0]);
  EXPECT_EQ(loads[3], loads[1]);
}
