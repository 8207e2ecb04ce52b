/*
 * Steps the engine by hand with chosen time steps and checks what runs in a frame, in which order
 * and on which clock. Small components record into the shared Calls() log or into their own
 * fields, and the tests compare that record after Engine::Step or Frames. Hooks, the operation
 * invoker, the log sink and the realtime source belong to the engine, not to one object. The sink
 * and the realtime source capture test locals by reference, so both are cleared at the end of the
 * test that sets them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CoreTestSupport.h"
#include "platform/core/Find.h"
#include "platform/core/Log.h"

using namespace eng;
using namespace coretest;
using Seq = std::vector<std::string>;

namespace {

struct Stepper : Component {
  int fixed = 0;
  std::vector<float> fixedDeltas;
  void FixedUpdate() override {
    ++fixed;
    // Inside a fixed step this must read as the step length, not the frame's delta; the test
    // checks each stored value against 0.02.
    fixedDeltas.push_back(Time::DeltaTime());
  }
};

// Operations by name, as the reflection registry would dispatch them.
struct Named : Component {
  std::vector<std::string> ran;
  bool again = false;
  void Ping() {
    ran.push_back("Ping");
    // Queues itself again from inside its own call, with no delay; draining the queue until empty
    // would never finish.
    if (again) Invoke("Ping", 0);
  }
  void Pong() { ran.push_back("Pong"); }
};
// Returns false for another component type or an unknown name, which is how the "Nope" call below
// ends up as a logged error.
bool FakeInvoker(Component* c, const std::string& op) {
  auto* n = dynamic_cast<Named*>(c);
  if (!n) return false;
  if (op == "Ping") n->Ping();
  else if (op == "Pong") n->Pong();
  else return false;
  return true;
}

struct FrameOrder : Component {
  void Update() override { Calls().push_back("Update"); }
  void LateUpdate() override { Calls().push_back("LateUpdate"); }
  void FixedUpdate() override { Calls().push_back("FixedUpdate"); }
  Routine R() {
    for (;;) {
      co_await NextFrame();
      Calls().push_back("Routine");
    }
  }
};

}  // namespace

TEST_F(CoreFixture, FixedStepsRunAtFiftyHertzOfScaledTimeOnly) {
  auto* s = GameObject::Create("S")->AddComponent<Stepper>();
  Frames(60);  // one second
  // One second at 0.02 s a step is 50 steps; one step of slack absorbs rounding in the accumulated
  // time.
  EXPECT_NEAR(s->fixed, 50, 1);
  for (float d : s->fixedDeltas) EXPECT_FLOAT_EQ(d, 0.02f);
  int before = s->fixed;
  Time::timeScale = 0;
  Frames(60);
  EXPECT_EQ(s->fixed, before);
  Time::timeScale = 0.5f;
  Frames(60);
  // 60 frames at half scale are 0.5 s of game time, so 0.5 / 0.02 = 25 steps.
  EXPECT_NEAR(s->fixed - before, 25, 1);
  // A long stall does not run a burst of steps.
  Time::timeScale = 1;
  before = s->fixed;
  Engine::Step(5.0);
  // Five seconds would hold 250 steps; a bound of 13 lets at most 0.26 s of the stall be
  // simulated.
  EXPECT_LE(s->fixed - before, 13);
}

TEST_F(CoreFixture, NoFixedUpdateBeforeStart) {
  struct Order : Component {
    void Start() override { Calls().push_back("Start"); }
    void FixedUpdate() override { Calls().push_back("Fixed"); }
  };
  GameObject::Create("O")->AddComponent<Order>();
  Engine::Step(0.05);  // two fixed steps, before the Start of this frame
  EXPECT_EQ(Calls(), (Seq{"Start"}));
  Engine::Step(0.02);
  // The first step leaves 0.01 s over after its two fixed steps; with 0.02 s more that makes 0.03
  // s, enough for exactly one.
  EXPECT_EQ(Calls(), (Seq{"Start", "Fixed"}));
}

TEST_F(CoreFixture, FrameStagesRunInTheDocumentedOrder) {
  auto* f = GameObject::Create("F")->AddComponent<FrameOrder>();
  std::vector<int> ids{Engine::AddHook(Stage::Input, [] { Calls().push_back("Input"); }),
                       Engine::AddHook(Stage::Physics, [] { Calls().push_back("Physics"); }),
                       Engine::AddHook(Stage::Tween, [] { Calls().push_back("Tween"); }),
                       Engine::AddHook(Stage::Render, [] { Calls().push_back("Render"); })};
  int end = Engine::AddHook(Stage::EndOfFrame, [] { Calls().push_back("End"); });
  // The last argument orders hooks within a stage: -5 runs before the default and 5 after it,
  // whatever the order of registration.
  int late = Engine::AddHook(Stage::EndOfFrame, [] { Calls().push_back("End2"); }, 5);
  int early = Engine::AddHook(Stage::EndOfFrame, [] { Calls().push_back("End0"); }, -5);
  Engine::Step(0.001);  // Start; fixed steps come from the next frame on
  Calls().clear();
  f->StartRoutine(f->R());
  Engine::Step(0.02);
  EXPECT_EQ(Calls(), (Seq{"Input", "FixedUpdate", "Physics", "Update", "Routine", "Tween", "LateUpdate",
                          "Render", "End0", "End", "End2"}));
  for (int id : {end, late, early}) Engine::RemoveHook(id);
  Calls().clear();
  Engine::Step(0.001);
  // Only about 0.002 s has gathered since the last fixed step, so FixedUpdate is absent, and so is
  // the Physics hook: that stage follows fixed steps, not frames.
  EXPECT_EQ(Calls(), (Seq{"Input", "Update", "Routine", "Tween", "LateUpdate", "Render"}));
  for (int id : ids) Engine::RemoveHook(id);
}

TEST_F(CoreFixture, HooksMayAddAndRemoveHooksWhileTheyRun) {
  int a = 0, b = 0, added = 0;
  int idA = 0, idB = 0, idAdded = 0;
  // idA is captured by reference because the id exists only once AddHook has returned; a copy
  // would still hold 0. The hook also uses its captures after removing itself, so the callable
  // must stay alive until the call ends.
  idA = Engine::AddHook(Stage::Tween, [&] {
    ++a;
    Engine::RemoveHook(idA);  // removes itself
    idAdded = Engine::AddHook(Stage::Tween, [&] { ++added; });
  });
  idB = Engine::AddHook(Stage::Tween, [&] { ++b; });
  Engine::Step(kFrame);
  Engine::Step(kFrame);
  EXPECT_EQ(a, 1);
  // Removing the hook ahead of this one during the walk must not make the walk skip it.
  EXPECT_EQ(b, 2);
  EXPECT_EQ(added, 1);  // added during the first frame: runs from the next one
  Engine::RemoveHook(idB);
  Engine::RemoveHook(idAdded);
}

TEST_F(CoreFixture, InvokeCallsByNameAfterGameTimeAndCancelInvokeDrops) {
  Component::SetOpInvoker(&FakeInvoker);
  auto* n = GameObject::Create("N")->AddComponent<Named>();
  // Pong is queued first but due later, so the order seen below comes from due times. The clock
  // reads 0.05 s after the first step, before both, and 0.30 s after the second, past both.
  n->Invoke("Pong", 0.2f);
  n->Invoke("Ping", 0.1f);
  EXPECT_TRUE(n->IsInvoking("Ping"));
  Engine::Step(0.05);
  EXPECT_TRUE(n->ran.empty());
  Engine::Step(0.25);  // both due in one frame: fired in order of due time
  EXPECT_EQ(n->ran, (Seq{"Ping", "Pong"}));
  EXPECT_FALSE(n->IsInvoking("Ping"));

  n->ran.clear();
  n->Invoke("Ping", 0.1f);
  n->Invoke("Pong", 0.1f);
  n->CancelInvoke("Ping");
  EXPECT_FALSE(n->IsInvoking("Ping"));
  EXPECT_TRUE(n->IsInvoking("Pong"));
  Frames(10);
  EXPECT_EQ(n->ran, (Seq{"Pong"}));

  n->ran.clear();
  n->Invoke("Ping", 0.1f);
  n->Invoke("Pong", 0.1f);
  // Without a name, every pending call of this component is dropped.
  n->CancelInvoke();
  Frames(10);
  EXPECT_TRUE(n->ran.empty());

  // An operation that invokes itself again at once runs once per frame, not in a loop.
  n->again = true;
  n->Invoke("Ping", 0);
  Frames(3);
  EXPECT_EQ(n->ran.size(), 3u);
  // The third Ping has already queued a fourth, which is dropped here.
  n->CancelInvoke();
}

TEST_F(CoreFixture, InvokeStallsAtTimeScaleZeroAndSkipsDeadOrInactiveTargets) {
  std::vector<std::string> errors;
  Log::SetSink([&](LogLevel l, std::string_view s) {
    if (l == LogLevel::Error) errors.emplace_back(s);
  });
  Component::SetOpInvoker(&FakeInvoker);
  auto* n = GameObject::Create("N")->AddComponent<Named>();
  Time::timeScale = 0;
  n->Invoke("Ping", 0.05f);
  Frames(30);
  EXPECT_TRUE(n->ran.empty());
  Time::timeScale = 1;
  // Four frames are about 0.067 s of game time, past the 0.05 s delay that did not advance at all
  // while the scale was zero.
  Frames(4);
  EXPECT_EQ(n->ran, (Seq{"Ping"}));

  GameObject* dead = GameObject::Create("Dead");
  dead->AddComponent<Named>()->Invoke("Ping", 0);
  // Destroyed with a call still pending; that call must vanish without an error.
  GameObject::DestroyImmediate(dead);
  n->Invoke("Nope", 0);
  Frames(2);
  ASSERT_EQ(errors.size(), 1u);  // only the unknown name is an error
  EXPECT_NE(errors[0].find("Nope"), std::string::npos);
  Log::SetSink(nullptr);
}

TEST_F(CoreFixture, FindObjectsOfTypeActiveOnlyOrAll) {
  GameObject* a = GameObject::Create("A");
  a->AddComponent<Probe>("a");
  GameObject* b = GameObject::Create("B");
  b->AddComponent<Probe>("b");
  b->SetActive(false);
  GameObject* c = GameObject::Create("C");
  c->AddComponent<Probe>("c")->SetEnabled(false);
  GameObject* d = GameObject::Create("D");
  d->transform()->SetParent(b->transform(), false);  // active self, inactive parent
  d->AddComponent<Probe>("d");
  GameObject* keep = GameObject::Create("Keep");
  keep->AddComponent<Probe>("keep");
  GameObject::DontDestroyOnLoad(keep);

  auto labels = [](const std::vector<Probe*>& v) {
    std::vector<std::string> out;
    for (Probe* p : v) out.push_back(p->label);
    // Sorted so that the expectations do not depend on the order in which objects are visited.
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(labels(FindObjectsOfType<Probe>()), (Seq{"a", "keep"}));
  EXPECT_EQ(labels(FindObjectsOfType<Probe>(true)), (Seq{"a", "b", "c", "d", "keep"}));
  ASSERT_NE(FindObjectOfType<Probe>(), nullptr);
  EXPECT_EQ(FindObjectOfType<Probe>()->label, "a");
  a->SetActive(false);
  EXPECT_EQ(FindObjectOfType<Probe>()->label, "keep");
  // Lookup by name goes by the object's activity: C is found although its probe is disabled, while
  // D is hidden by its inactive parent.
  EXPECT_EQ(GameObject::Find("C"), c);
  EXPECT_EQ(GameObject::Find("D"), nullptr);
  b->tag = "Bin";
  keep->tag = "Bin";
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Bin"), (std::vector<GameObject*>{keep}));
}

TEST_F(CoreFixture, TimeValuesFollowScaleAndRealTime) {
  Frames(30);
  EXPECT_NEAR(Time::time, 0.5f, 1e-4);
  Time::timeScale = 0;
  // Half a second at scale zero moves the unscaled and real clocks on to 1.0 and still counts 30
  // frames, while game time stays put.
  Frames(30);
  EXPECT_NEAR(Time::time, 0.5f, 1e-4);
  EXPECT_FLOAT_EQ(Time::deltaTime, 0);
  EXPECT_NEAR(Time::unscaledTime, 1.0f, 1e-4);
  EXPECT_NEAR(Time::realtimeSinceStartup, 1.0f, 1e-4);
  EXPECT_EQ(Time::frameCount, 60);
  double clock = 100;
  // Each read advances this clock by 0.5, so 100.5 is reached only if the engine has read it
  // exactly once by the end of the step.
  Engine::SetRealtimeSource([&] { return clock += 0.5; });
  Engine::Step(kFrame);
  EXPECT_NEAR(Time::realtimeSinceStartup, 100.5f, 1e-3);
  Engine::SetRealtimeSource(nullptr);
}
