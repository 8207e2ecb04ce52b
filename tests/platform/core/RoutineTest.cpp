/*
 * Exercises coroutines run on behalf of a component: when they start, what each kind of wait does,
 * how a parent waits for its child and how they end early. Runner's routines append a step name at
 * each point they pass. Tests start them with StartRoutine, which runs the body at once up to its
 * first unfinished wait, then advance frames and compare the steps. Handles tell whether a routine
 * still runs, and Guard reveals whether a stopped routine's locals were destroyed.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"

using namespace eng;
using namespace coretest;
using Seq = std::vector<std::string>;

namespace {

// A component whose routines write steps into a list.
struct Runner : Component {
  std::vector<std::string> steps;
  bool flag = false;
  // Must be set before AwaitOp starts, since that routine reads it straight away.
  AsyncOperationPtr op;

  Routine GameWait(float s) {
    steps.push_back("begin");
    co_await WaitForSeconds(s);
    steps.push_back("game");
  }
  Routine RealWait(float s) {
    co_await WaitForSecondsRealtime(s);
    steps.push_back("real");
  }
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // The wait comes before the step, so n steps take n frames and nothing is recorded at the
      // start.
      co_await NextFrame();
      steps.push_back("frame" + std::to_string(i));
    }
  }
  Routine Until() {
    // The condition reads the flag through this, so the component has to live as long as the wait.
    co_await WaitUntil([this] { return flag; });
    steps.push_back("until");
  }
  Routine Child() {
    steps.push_back("child.begin");
    co_await WaitForSeconds(0.1f);
    steps.push_back("child.end");
  }
  Routine Parent() {
    steps.push_back("parent.begin");
    // Awaiting a routine runs the child and resumes the parent only when the child has ended.
    co_await Child();
    steps.push_back("parent.end");
  }
  Routine Instant() {
    steps.push_back("instant");
    // Makes this a coroutine even though it never waits; without it the function would be an
    // ordinary one that returns no Routine.
    co_return;
  }
  Routine ParentOfInstant() {
    co_await Instant();
    steps.push_back("after.instant");
  }
  Routine AwaitOp() {
    co_await op;
    steps.push_back("op");
  }
  // A text argument taken by value: the routine's frame keeps its own copy across waits.
  Routine KeepText(std::string text) {
    co_await NextFrame();
    steps.push_back(text);
  }
  static std::string LongText(char c) { return std::string(300, c); }  // past the small-string buffer
  Routine PassesTexts() {
    co_await KeepText(LongText('a'));  // a temporary
    std::string local = LongText('b');
    co_await KeepText(local);          // a local that changes while the child waits
    local.assign(300, 'z');
    auto made = std::make_shared<std::string>(LongText('c'));
    co_await KeepText(*made);          // an object that is gone before the child reads
    steps.push_back("end");
  }
  Routine PassesTextThenDropsIt() {
    auto made = std::make_shared<std::string>(LongText('d'));
    // The child runs up to its NextFrame inside this call. The reset below then frees the original
    // string while the child is suspended, so its later read can rely only on its own copy.
    RoutineHandle h = StartRoutine(KeepText(*made));
    made.reset();
    // Waits by handle for a routine that was started separately instead of being awaited directly.
    co_await WaitRoutine(h);
    steps.push_back("end");
  }
  Routine Loop() {
    for (;;) {
      co_await WaitForSeconds(0.05f);
      steps.push_back("tick");
    }
  }
};

// Counts how many of its locals were destroyed: ending a routine must run its destructors.
struct Guard {
  // Points at a counter in the test, which must outlive the routine holding the guard.
  int* count;
  ~Guard() { ++*count; }
};
// The guard lives in the coroutine's frame, and the 100 s wait outlasts the test, so the count
// rises only when the frame is destroyed early.
Routine HoldGuard(int* count) {
  Guard g{count};
  co_await WaitForSeconds(100);
}

struct RoutineFixture : CoreFixture {
  GameObject* go = nullptr;
  Runner* r = nullptr;
  void SetUp() override {
    CoreFixture::SetUp();
    go = GameObject::Create("R");
    r = go->AddComponent<Runner>();
  }
};

}  // namespace

TEST_F(RoutineFixture, RunsAtOnceUpToItsFirstWait) {
  RoutineHandle h = r->StartRoutine(r->GameWait(0.5f));
  EXPECT_TRUE(h);
  EXPECT_EQ(r->steps, (Seq{"begin"}));
  EXPECT_TRUE(Routines::IsRunning(h));
  // 29 frames stay under the 0.5 s wait, and 31 are about 0.517 s. Going two frames further avoids
  // a check at exactly 30, where rounding could decide.
  coretest::Frames(29);  // 0.483 s
  EXPECT_EQ(r->steps, (Seq{"begin"}));
  coretest::Frames(2);
  EXPECT_EQ(r->steps, (Seq{"begin", "game"}));
  EXPECT_FALSE(Routines::IsRunning(h));
}

TEST_F(RoutineFixture, TimeScaleZeroStallsGameWaitsOnly) {
  Time::timeScale = 0;
  r->StartRoutine(r->GameWait(0.1f));
  r->StartRoutine(r->RealWait(0.1f));
  r->StartRoutine(r->Frames(2));
  coretest::Frames(30);
  // The real wait ends after about six frames, hence after both frame steps; the game wait makes
  // no progress in all 30.
  EXPECT_EQ(r->steps, (Seq{"begin", "frame0", "frame1", "real"}));
  Time::timeScale = 1;
  // Seven frames are about 0.117 s, so the game wait runs its full 0.1 s from here.
  coretest::Frames(7);
  EXPECT_EQ(r->steps.back(), "game");
}

TEST_F(RoutineFixture, NextFrameResumesOnTheFollowingFrameOnly) {
  r->StartRoutine(r->Frames(3));
  EXPECT_TRUE(r->steps.empty());
  Engine::Step(kFrame);
  EXPECT_EQ(r->steps, (Seq{"frame0"}));
  Engine::Step(kFrame);
  EXPECT_EQ(r->steps, (Seq{"frame0", "frame1"}));
}

TEST_F(RoutineFixture, WaitUntilChecksEachFrame) {
  r->StartRoutine(r->Until());
  coretest::Frames(5);
  EXPECT_TRUE(r->steps.empty());
  r->flag = true;
  Engine::Step(kFrame);
  EXPECT_EQ(r->steps, (Seq{"until"}));
}

TEST_F(RoutineFixture, ParentWaitsForItsChildToEnd) {
  RoutineHandle h = r->StartRoutine(r->Parent());
  EXPECT_EQ(r->steps, (Seq{"parent.begin", "child.begin"}));
  coretest::Frames(3);
  // Three frames are 0.05 s, half of the child's wait; the five that follow bring it to about
  // 0.133 s.
  EXPECT_EQ(r->steps.size(), 2u);
  coretest::Frames(5);
  EXPECT_EQ(r->steps, (Seq{"parent.begin", "child.begin", "child.end", "parent.end"}));
  EXPECT_FALSE(Routines::IsRunning(h));

  // A child that ends at once lets the parent go on without a frame's pause.
  r->steps.clear();
  r->StartRoutine(r->ParentOfInstant());
  // Checked without any step in between, so both routines must have run to their end inside
  // StartRoutine.
  EXPECT_EQ(r->steps, (Seq{"instant", "after.instant"}));
}

TEST_F(RoutineFixture, AChildKeepsItsOwnCopyOfATextArgument) {
  r->StartRoutine(r->PassesTexts());
  coretest::Frames(10);
  EXPECT_EQ(r->steps, (Seq{std::string(300, 'a'), std::string(300, 'b'), std::string(300, 'c'), "end"}));
  r->steps.clear();
  r->StartRoutine(r->PassesTextThenDropsIt());
  coretest::Frames(6);
  EXPECT_EQ(r->steps, (Seq{std::string(300, 'd'), "end"}));
}

TEST_F(RoutineFixture, WaitsOnAnAsyncOperation) {
  r->op = std::make_shared<AsyncOperation>();
  r->StartRoutine(r->AwaitOp());
  coretest::Frames(3);
  EXPECT_TRUE(r->steps.empty());
  r->op->Complete();
  // One more frame is allowed before the check, so Complete need not resume the routine on the
  // spot.
  Engine::Step(kFrame);
  EXPECT_EQ(r->steps, (Seq{"op"}));
  // Already done: no wait at all.
  r->steps.clear();
  r->StartRoutine(r->AwaitOp());
  EXPECT_EQ(r->steps, (Seq{"op"}));
}

// Every way a routine is ended early: it resumes no more and its locals are destroyed.
TEST_F(RoutineFixture, EndsWithStopDeactivationAndDestroy) {
  struct Way {
    const char* name;
    std::function<void(Runner*, RoutineHandle)> end;
    // False where the way of ending destroys the Runner: its pointer then dangles, and its steps
    // must not be read.
    bool objectLives;
  };
  const Way ways[] = {
      {"StopRoutine", [](Runner* c, RoutineHandle h) { c->StopRoutine(h); }, true},
      {"StopAllRoutines", [](Runner* c, RoutineHandle) { c->StopAllRoutines(); }, true},
      {"SetActive(false)", [](Runner* c, RoutineHandle) { c->gameObject()->SetActive(false); }, true},
      {"parent SetActive(false)",
       [](Runner* c, RoutineHandle) { c->transform()->parent()->gameObject()->SetActive(false); },
       true},
      {"Destroy(object)", [](Runner* c, RoutineHandle) { GameObject::Destroy(c->gameObject()); }, false},
      {"DestroyImmediate(component)", [](Runner* c, RoutineHandle) { GameObject::DestroyImmediate(c); },
       false},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    GameObject* parent = GameObject::Create("Parent");
    GameObject* obj = GameObject::Create("Obj");
    // The extra parent is there for the case that deactivates the object from above.
    obj->transform()->SetParent(parent->transform(), false);
    auto* c = obj->AddComponent<Runner>();
    int guards = 0;
    RoutineHandle loop = c->StartRoutine(c->Loop());
    RoutineHandle held = c->StartRoutine(HoldGuard(&guards));
    // Four frames are about 0.067 s, past the loop's 0.05 s wait, so at least one tick is recorded
    // before the routine is ended.
    coretest::Frames(4);
    size_t ticks = c->steps.size();
    EXPECT_GT(ticks, 0u);
    w.end(c, loop);
    // These 0.2 s would add several ticks if the loop were still running.
    coretest::Frames(12);
    EXPECT_FALSE(Routines::IsRunning(loop));
    if (std::string(w.name) != "StopRoutine") {
      EXPECT_FALSE(Routines::IsRunning(held));
      EXPECT_EQ(guards, 1);
    } else {
      // StopRoutine ends only the routine whose handle it gets. The other one is stopped next, and
      // its guard must count at once, without a frame in between.
      EXPECT_TRUE(Routines::IsRunning(held));
      c->StopRoutine(held);
      EXPECT_EQ(guards, 1);
    }
    if (w.objectLives) {
      EXPECT_EQ(c->steps.size(), ticks);
    }
    GameObject::DestroyImmediate(parent);
    Engine::Step(kFrame);
  }
  // Checked after all the ways have run, so a routine left over from any of them would show here.
  EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(RoutineFixture, DisablingTheComponentDoesNotStopItsRoutines) {
  r->StartRoutine(r->Loop());
  // Routines depend on the object being active, not on the component being enabled; compare the
  // SetActive cases above.
  r->SetEnabled(false);
  coretest::Frames(6);
  EXPECT_FALSE(r->steps.empty());
}

TEST_F(RoutineFixture, CannotStartOnAnInactiveObject) {
  go->SetActive(false);
  RoutineHandle h = r->StartRoutine(r->Loop());
  // A refused start gives back an empty handle, and the routine passed in is not kept.
  EXPECT_FALSE(h);
  EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(RoutineFixture, StoppingItselfFromInsideEndsAtItsNextWait) {
  struct SelfStopper : Component {
    int resumes = 0;
    RoutineHandle me;
    Routine Body() {
      for (;;) {
        co_await NextFrame();
        ++resumes;
        // Called while the body is still executing, so its frame cannot go yet; the loop comes
        // round to the next co_await and ends there.
        StopRoutine(me);
      }
    }
  };
  auto* s = go->AddComponent<SelfStopper>();
  // The handle is stored only after StartRoutine returns. That is early enough because the body
  // waits a frame before it reads the handle.
  s->me = s->StartRoutine(s->Body());
  coretest::Frames(5);
  EXPECT_EQ(s->resumes, 1);
  EXPECT_FALSE(Routines::IsRunning(s->me));
}
