// Transform::Find keeps an index of each large object's children by name. Whatever happens to
// the children (renamed in any way, moved, reordered, destroyed), it must answer what a scan of
// the children in order answers: the first child of that name.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreTestSupport.h"

using namespace eng;
using namespace coretest;

namespace {

// What Find must answer: the first child of that name, by a plain scan.
GameObject* FirstNamed(GameObject* parent, const std::string& name) {
  for (auto& ch : parent->children())
    if (ch->name == name) return ch.get();
  return nullptr;
}

struct Step {
  const char* what;
  std::function<void(GameObject* a, GameObject* b)> run;
};

}  // namespace

TEST_F(CoreFixture, FindAnswersAsAScanAfterRenamesMovesReordersAndDestroys) {
  // Below and above the size where the index starts, so both ways are checked.
  for (int count : {6, 40}) {
    SCOPED_TRACE("children: " + std::to_string(count));
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Find");
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    for (int i = 0; i < count; ++i)
      GameObject::Create(i % 5 == 4 ? "Dup" : "C" + std::to_string(i))->transform()->SetParent(a->transform());
    auto child = [](GameObject* p, int i) { return p->transform()->GetChild(i)->gameObject(); };
    const int last = count - 1;
    const std::vector<std::string> probes = {"C0", "C1", "C2", "C3", "Dup", "Renamed", "Moved", "C5", "",
                                             "C" + std::to_string(last), "Gone"};
    const Step steps[] = {
        {"as built", [](GameObject*, GameObject*) {}},
        {"a later child takes an earlier child's name", [&](GameObject* a, GameObject*) { child(a, last)->name = "C1"; }},
        {"the first of a name is renamed away", [&](GameObject* a, GameObject*) { child(a, 1)->name = "Renamed"; }},
        {"renamed by +=", [&](GameObject* a, GameObject*) { child(a, 0)->name += "0"; }},
        {"renamed by assign", [&](GameObject* a, GameObject*) { child(a, 2)->name.assign("C0"); }},
        {"name cleared", [&](GameObject* a, GameObject*) { child(a, 3)->name.clear(); }},
        {"a child moves to another parent", [&](GameObject* a, GameObject* b) {
           child(a, 2)->transform()->SetParent(b->transform());
         }},
        {"a child comes back in front", [&](GameObject* a, GameObject* b) {
           GameObject* m = child(b, 0);
           m->name = "Moved";
           m->transform()->SetParent(a->transform());
           m->transform()->SetAsFirstSibling();
         }},
        {"a later child moves to the front", [&](GameObject* a, GameObject*) {
           child(a, last)->transform()->SetSiblingIndex(0);
         }},
        {"a new child with a used name", [&](GameObject* a, GameObject*) {
           GameObject::Create("Dup")->transform()->SetParent(a->transform());
         }},
        {"a child destroyed now", [&](GameObject* a, GameObject*) {
           child(a, 0)->name = "Gone";
           GameObject::DestroyImmediate(child(a, 0));
         }},
        {"a child destroyed at the end of the frame", [&](GameObject* a, GameObject*) {
           GameObject* d = FirstNamed(a, "Dup");
           ASSERT_NE(d, nullptr);
           GameObject::Destroy(d);
           Frames(1);
         }},
    };
    for (const Step& s : steps) {
      s.run(a, b);
      for (const std::string& name : probes) {
        GameObject* want = FirstNamed(a, name);
        EXPECT_EQ(a->FindChild(name), want) << s.what << ": FindChild(\"" << name << "\")";
        if (name.empty()) continue;  // Find("") is the object itself
        Transform* got = a->transform()->Find(name);
        EXPECT_EQ(got ? got->gameObject() : nullptr, want) << s.what << ": Find(\"" << name << "\")";
      }
      // and by a path from the scene's roots
      EXPECT_EQ(GameObject::Find("A/C1"), FirstNamed(a, "C1")) << s.what;
    }
  }
}

TEST_F(CoreFixture, FindFollowsAPathThroughLargeObjects) {
  GameObject* root = GameObject::Create("Root");
  GameObject* target = nullptr;
  for (int i = 0; i < 30; ++i) {
    GameObject* mid = GameObject::Create("Mid" + std::to_string(i));
    mid->transform()->SetParent(root->transform());
    for (int j = 0; j < 30; ++j) {
      GameObject* leaf = GameObject::Create("Leaf" + std::to_string(j));
      leaf->transform()->SetParent(mid->transform());
      if (i == 17 && j == 29) target = leaf;
    }
  }
  EXPECT_EQ(root->transform()->Find("Mid17/Leaf29"), target->transform());
  EXPECT_EQ(GameObject::Find("Root/Mid17/Leaf29"), target);
  EXPECT_EQ(root->transform()->Find("Mid17/Leaf30"), nullptr);
  EXPECT_EQ(root->transform()->Find("Mid30/Leaf1"), nullptr);
  // The middle object renamed: the old path leads nowhere, the new one to the same leaf.
  target->transform()->parent()->gameObject()->name = "Middle";
  EXPECT_EQ(root->transform()->Find("Mid17/Leaf29"), nullptr);
  EXPECT_EQ(root->transform()->Find("Middle/Leaf29"), target->transform());
}
