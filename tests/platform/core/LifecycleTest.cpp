/*
 * Checks when component callbacks run as objects are created, switched on and off, loaded with a
 * scene and destroyed. Probes write entries such as "a.Awake" to the shared Calls() log, and whole
 * logs are compared, so an extra or misplaced callback fails as well. AddComponent and SetActive
 * act at once, while Engine::Step delivers Start and Update and then applies queued destruction
 * and scene loads at the end of the frame. Several tests clear the log between phases so that an
 * expectation covers one transition.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"

using namespace eng;
using namespace coretest;
using Seq = std::vector<std::string>;

TEST_F(CoreFixture, LifecycleOrderOnAddSetActiveAndDestroy) {
  GameObject* go = GameObject::Create("A");
  go->AddComponent<Probe>("a");
  EXPECT_EQ(Calls(), (Seq{"a.Awake", "a.OnEnable"}));
  Engine::Step(1.0 / 60);
  Engine::Step(1.0 / 60);
  // Start runs once, in the first frame, ahead of that frame's Update; the second frame brings
  // only Update.
  EXPECT_EQ(Calls(), (Seq{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update"}));
  Calls().clear();
  go->SetActive(false);
  Engine::Step(1.0 / 60);
  go->SetActive(true);
  EXPECT_EQ(Calls(), (Seq{"a.OnDisable", "a.OnEnable"}));
  Calls().clear();
  // The handle turns false once the object is gone, whereas the raw pointer must not be used after
  // the next step.
  Ref<GameObject> ref(go);
  GameObject::Destroy(go);
  EXPECT_TRUE(ref);  // deferred to the end of the frame
  Engine::Step(1.0 / 60);
  EXPECT_FALSE(ref);
  // An object queued for destruction still gets its Update in that frame; OnDisable then comes
  // before OnDestroy. No second Start appears after the reactivation above.
  EXPECT_EQ(Calls(), (Seq{"a.Update", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(CoreFixture, TransformParentingKeepsWorldPose) {
  GameObject* p = GameObject::Create("P");
  GameObject* c = GameObject::Create("C");
  p->transform()->SetPosition({1, 2, 3});
  p->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  c->transform()->SetPosition({5, 0, 0});
  // With true the local pose is recomputed so that the child stays at (5, 0, 0) in the world,
  // although its parent is offset and turned by 90 degrees.
  c->transform()->SetParent(p->transform(), true);
  Vector3 w = c->transform()->position();
  EXPECT_NEAR(w.x, 5, 1e-4);
  EXPECT_NEAR(w.y, 0, 1e-4);
  p->transform()->SetPosition({2, 2, 3});
  // Moving the parent by 1 along world x carries the child from 5 to 6; the parent's rotation does
  // not bend that shift.
  EXPECT_NEAR(c->transform()->position().x, 6, 1e-4);
  c->transform()->SetParent(nullptr, false);
  EXPECT_EQ(c->transform()->parent(), nullptr);
}

// A tree woken at once: each object's components in order (Awake then OnEnable per component),
// parents before children; every Start before any Update; Update in the same order.
TEST_F(CoreFixture, SceneLoadWakesTreeInOrderAndStartsBeforeFirstUpdate) {
  source.scenes["Tree"] = [](Scene& s) {
    GameObject* root = GameObject::Create("Root", &s);
    root->AddComponent<Probe>("r1");
    root->AddComponent<Probe>("r2");
    GameObject* child = GameObject::Create("Child", &s);
    child->transform()->SetParent(root->transform(), false);
    child->AddComponent<Probe>("c");
    GameObject* off = GameObject::Create("Off", &s);
    off->transform()->SetParent(root->transform(), false);
    off->SetActive(false);
    off->AddComponent<Probe>("off");
    GameObject* second = GameObject::Create("Second", &s);
    second->AddComponent<Probe>("s");
    // Nothing wakes while the scene is being built.
    EXPECT_TRUE(Calls().empty());
  };
  ASSERT_TRUE(SceneManager::LoadScene("Tree"));
  EXPECT_TRUE(Calls().empty());  // applied at the end of the frame
  Engine::Step(kFrame);
  // The child comes before the later root, so one tree is finished before the next is begun. Off
  // has no entry because it is inactive.
  EXPECT_EQ(Calls(), (Seq{"r1.Awake", "r1.OnEnable", "r2.Awake", "r2.OnEnable", "c.Awake",
                          "c.OnEnable", "s.Awake", "s.OnEnable"}));
  ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Tree");
  EXPECT_EQ(SceneManager::GetSceneByName("Test"), nullptr);  // a Single load replaces
  Calls().clear();
  // The frame that applied the load ran no Start, so all four fall into this one, ahead of every
  // Update.
  Engine::Step(kFrame);
  EXPECT_EQ(Calls(), (Seq{"r1.Start", "r2.Start", "c.Start", "s.Start", "r1.Update", "r2.Update",
                          "c.Update", "s.Update"}));

  // The inactive child wakes only when it is first activated.
  Calls().clear();
  GameObject::Find("Root/Off");  // inactive: not found
  EXPECT_EQ(GameObject::Find("Off"), nullptr);
  // GameObject::Find passes over inactive objects, so the search goes through the root's
  // transform, which does return inactive children.
  Transform* off = SceneManager::GetActiveScene()->GetRootGameObjects()[0]->transform()->Find("Off");
  ASSERT_NE(off, nullptr);
  off->gameObject()->SetActive(true);
  EXPECT_EQ(Calls(), (Seq{"off.Awake", "off.OnEnable"}));
}

TEST_F(CoreFixture, DeactivatingParentDisablesSubtreeAndReactivationDoesNotAwakeAgain) {
  GameObject* root = GameObject::Create("Root");
  root->AddComponent<Probe>("r");
  GameObject* child = GameObject::Create("Child");
  child->transform()->SetParent(root->transform(), false);
  child->AddComponent<Probe>("c");
  Frames(1);
  Calls().clear();

  root->SetActive(false);
  // The first flag depends on the ancestors too, the second only on the object's own switch.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(Calls(), (Seq{"r.OnDisable", "c.OnDisable"}));
  Calls().clear();
  Frames(1);
  EXPECT_TRUE(Calls().empty());  // no Update while inactive

  // A child switched off on its own stays off when its parent comes back.
  child->SetActive(false);
  root->SetActive(true);
  // Switching the child off logged nothing, since its probe had already been disabled through the
  // parent.
  EXPECT_EQ(Calls(), (Seq{"r.OnEnable"}));
  Calls().clear();
  child->SetActive(true);
  EXPECT_EQ(Calls(), (Seq{"c.OnEnable"}));
}

TEST_F(CoreFixture, DisabledComponentAwakesButDoesNotEnableUntilEnabled) {
  GameObject* go = GameObject::Create("A");
  go->SetActive(false);
  Probe* p = go->AddComponent<Probe>("a");
  EXPECT_TRUE(Calls().empty());  // inactive object: no Awake yet
  p->SetEnabled(false);
  go->SetActive(true);
  // Awake follows the activation of the object, not the component's own enabled flag; OnEnable
  // needs both.
  EXPECT_EQ(Calls(), (Seq{"a.Awake"}));
  Frames(1);
  EXPECT_EQ(Calls(), (Seq{"a.Awake"}));  // no Start while disabled
  p->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(Calls(), (Seq{"a.Awake", "a.OnEnable", "a.Start", "a.Update"}));
}

// A component added during another's Update starts on the next frame, before its first Update.
TEST_F(CoreFixture, ComponentAddedDuringUpdateStartsNextFrame) {
  struct Adder : Component {
    bool added = false;
    void Update() override {
      // Without this guard the second frame would add another probe, and its entries would join
      // the log.
      if (added) return;
      added = true;
      gameObject()->AddComponent<Probe>("late");
    }
  };
  GameObject* go = GameObject::Create("A");
  go->AddComponent<Adder>();
  Frames(2);
  // Awake and OnEnable run inside AddComponent in the first frame, Start and Update in the second.
  // Ticking the newcomer in the frame that added it would show as a second Update.
  EXPECT_EQ(Calls(), (Seq{"late.Awake", "late.OnEnable", "late.Start", "late.Update"}));
}

TEST_F(CoreFixture, ComponentWithoutUpdateLeavesTheTickList) {
  struct Quiet : Component {};
  GameObject* go = GameObject::Create("A");
  for (int i = 0; i < 10; ++i) go->AddComponent<Quiet>();
  go->AddComponent<Probe>("p");
  Frames(2);
  // The size is read only after two frames, so the ten components without an Update need not leave
  // the list at once.
  EXPECT_EQ(Engine::UpdateListSize(), 1u);  // only the probe
}

TEST_F(CoreFixture, ApplicationMessagesReachEnabledComponentsOfActiveObjects) {
  struct Listener : Component {
    int pauses = 0, quits = 0;
    // Only the true message counts, so a resume would leave the number unchanged.
    void OnApplicationPause(bool p) override { pauses += p ? 1 : 0; }
    void OnApplicationQuit() override { ++quits; }
  };
  auto* on = GameObject::Create("On")->AddComponent<Listener>();
  GameObject* offGo = GameObject::Create("Off");
  auto* off = offGo->AddComponent<Listener>();
  offGo->SetActive(false);
  // Both messages are sent outside a frame and checked without a step, so they have to be
  // delivered before the calls return.
  Engine::SendApplicationPause(true);
  Engine::SendApplicationQuit();
  EXPECT_EQ(on->pauses, 1);
  EXPECT_EQ(on->quits, 1);
  EXPECT_EQ(off->pauses, 0);
}
