#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

using namespace eng;

namespace {
std::vector<std::string> g_calls;

struct Probe : Component {
  std::string tagName;
  explicit Probe(std::string t = "p") : tagName(std::move(t)) {}
  void Awake() override { g_calls.push_back(tagName + ".Awake"); }
  void OnEnable() override { g_calls.push_back(tagName + ".OnEnable"); }
  void Start() override { g_calls.push_back(tagName + ".Start"); }
  void Update() override { g_calls.push_back(tagName + ".Update"); }
  void OnDisable() override { g_calls.push_back(tagName + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(tagName + ".OnDestroy"); }
};

struct CoreFixture : ::testing::Test {
  void SetUp() override {
    Engine::Shutdown();
    g_calls.clear();
    SceneManager::CreateEmptyScene("Test");
  }
  void TearDown() override { Engine::Shutdown(); }
};
}  // namespace

TEST_F(CoreFixture, LifecycleOrderOnAddSetActiveAndDestroy) {
  GameObject* go = GameObject::Create("A");
  go->AddComponent<Probe>("a");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  Engine::Step(1.0 / 60);
  Engine::Step(1.0 / 60);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update",
                                               "a.Update"}));
  g_calls.clear();
  go->SetActive(false);
  Engine::Step(1.0 / 60);
  go->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
  g_calls.clear();
  Ref<GameObject> ref(go);
  GameObject::Destroy(go);
  EXPECT_TRUE(ref);  // deferred to the end of the frame
  Engine::Step(1.0 / 60);
  EXPECT_FALSE(ref);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Update", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(CoreFixture, TransformParentingKeepsWorldPose) {
  GameObject* p = GameObject::Create("P");
  GameObject* c = GameObject::Create("C");
  p->transform()->SetPosition({1, 2, 3});
  p->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  c->transform()->SetPosition({5, 0, 0});
  c->transform()->SetParent(p->transform(), true);
  Vector3 w = c->transform()->position();
  EXPECT_NEAR(w.x, 5, 1e-4);
  EXPECT_NEAR(w.y, 0, 1e-4);
  p->transform()->SetPosition({2, 2, 3});
  EXPECT_NEAR(c->transform()->position().x, 6, 1e-4);
  c->transform()->SetParent(nullptr, false);
  EXPECT_EQ(c->transform()->parent(), nullptr);
}
