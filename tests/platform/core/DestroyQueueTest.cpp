// Objects destroyed in one frame leave their parents' lists together at the end of the frame:
// the hooks still run in the order the objects were destroyed, the survivors keep their order,
// and lookups by name, sibling indexes and hooks that destroy other objects stay right.
#include <gtest/gtest.h>

#include "CoreTestSupport.h"

using namespace eng;
using namespace coretest;
using Seq = std::vector<std::string>;

namespace {

// Destroys another object at once from its OnDestroy.
struct Chain : Probe {
  GameObject* other = nullptr;
  using Probe::Probe;
  void OnDestroy() override {
    Probe::OnDestroy();
    GameObject::DestroyImmediate(other);
  }
};

Seq Names(const GameObject* parent) {
  Seq out;
  for (auto& c : parent->children()) out.push_back(c->name);
  return out;
}

Seq Names(const Scene* s) {
  Seq out;
  for (auto* r : s->GetRootGameObjects()) out.push_back(r->name);
  return out;
}

struct DestroyQueue : CoreFixture {
  GameObject* parent = nullptr;
  std::vector<GameObject*> kids;
  void Make(int n) {
    parent = GameObject::Create("Parent");
    for (int i = 0; i < n; ++i) {
      GameObject* c = GameObject::Create("C" + std::to_string(i));
      c->AddComponent<Probe>("C" + std::to_string(i));
      c->transform()->SetParent(parent->transform(), false);
      kids.push_back(c);
    }
    Frames(1);
    Calls().clear();
  }
  Seq Destroys() {
    Seq out;
    for (auto& c : Calls())
      if (c.size() > 10 && c.compare(c.size() - 10, 10, ".OnDestroy") == 0) out.push_back(c.substr(0, c.size() - 10));
    return out;
  }
};

}  // namespace

TEST_F(DestroyQueue, HooksRunInDestroyOrderAndTheOthersKeepTheirOrder) {
  // Below and above the size where lookups by name are hashed.
  for (int n : {8, 40}) {
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
    kids.clear();
    Make(n);
    Seq order = {"C5", "C1", "C" + std::to_string(n - 1), "C2", "C0"};
    for (auto& name : order) GameObject::Destroy(kids[std::stoi(name.substr(1))]);
    // Still there until the end of the frame, as before.
    EXPECT_EQ(parent->transform()->childCount(), n);
    Frames(1);
    EXPECT_EQ(Destroys(), order) << n;
    Seq left;
    for (int i = 0; i < n; ++i)
      if (i != 0 && i != 1 && i != 2 && i != 5 && i != n - 1) left.push_back("C" + std::to_string(i));
    EXPECT_EQ(Names(parent), left) << n;
    EXPECT_EQ(parent->FindChild("C5"), nullptr);
    ASSERT_NE(parent->FindChild("C3"), nullptr);
    EXPECT_EQ(parent->FindChild("C3")->transform()->GetSiblingIndex(), 0);
    EXPECT_EQ(parent->FindChild("C4")->transform()->GetSiblingIndex(), 1);
    EXPECT_EQ(parent->transform()->Find("C6")->GetSiblingIndex(), 2);
    // The list works as before afterwards: a new child goes last, one destroyed now leaves now.
    GameObject* late = GameObject::Create("Late");
    late->transform()->SetParent(parent->transform(), false);
    EXPECT_EQ(late->transform()->GetSiblingIndex(), static_cast<int>(left.size()));
    GameObject::DestroyImmediate(parent->FindChild("C3"));
    EXPECT_EQ(parent->transform()->GetChild(0)->gameObject()->name, "C4");
  }
}

TEST_F(DestroyQueue, EveryChildOneByOneThenTheParent) {
  Make(2000);
  for (GameObject* c : kids) GameObject::Destroy(c);
  Frames(1);
  EXPECT_EQ(parent->transform()->childCount(), 0);
  ASSERT_EQ(Destroys().size(), 2000u);
  EXPECT_EQ(Destroys().front(), "C0");
  EXPECT_EQ(Destroys().back(), "C1999");
  // A parent and its children in one frame: the parent's teardown takes the children with it,
  // each hook once.
  Calls().clear();
  kids.clear();
  Make(3);
  GameObject::Destroy(kids[1]);
  GameObject::Destroy(parent);
  GameObject::Destroy(kids[2]);
  Frames(1);
  EXPECT_EQ(CountOf("C0.OnDestroy") + CountOf("C1.OnDestroy") + CountOf("C2.OnDestroy"), 3);
  EXPECT_EQ(Destroys().front(), "C1");
  Frames(1);  // the buried objects are freed
}

TEST_F(DestroyQueue, AHookDestroyingAnotherObjectAtOnce) {
  Make(5);
  // C1's OnDestroy destroys C3 at once; C3 is queued too, later.
  auto* chain = kids[1]->AddComponent<Chain>("Chain1");
  chain->other = kids[3];
  GameObject::Destroy(kids[1]);
  GameObject::Destroy(kids[3]);
  GameObject::Destroy(kids[4]);
  Frames(1);
  EXPECT_EQ(Destroys(), (Seq{"Chain1", "C3", "C1", "C4"}));
  EXPECT_EQ(Names(parent), (Seq{"C0", "C2"}));
}

TEST_F(DestroyQueue, RootsOfAScene) {
  Scene* s = SceneManager::GetActiveScene();
  std::vector<GameObject*> roots;
  for (int i = 0; i < 6; ++i) {
    roots.push_back(GameObject::Create("R" + std::to_string(i)));
    roots.back()->AddComponent<Probe>("R" + std::to_string(i));
  }
  Frames(1);
  Calls().clear();
  GameObject::Destroy(roots[4]);
  GameObject::Destroy(roots[0]);
  GameObject::Destroy(roots[2]);
  Frames(1);
  EXPECT_EQ(Destroys(), (Seq{"R4", "R0", "R2"}));
  EXPECT_EQ(Names(s), (Seq{"R1", "R3", "R5"}));
  EXPECT_EQ(GameObject::Find("R2"), nullptr);
  EXPECT_EQ(GameObject::Find("R3"), roots[3]);
}
