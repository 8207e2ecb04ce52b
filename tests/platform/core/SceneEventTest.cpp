/*
 * Checks which calls an event runs when something changes while an invoke is under way: listeners
 * or persistent calls added or removed, or the event itself copied, moved or destroyed. Closures
 * push short strings to a trail, and the trail is compared with the expected order. The table test
 * invokes each freshly wired event twice, since a change may show in the running invoke, in the
 * next one, or in both. A separate test counts heap allocations over repeated invokes.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/AllocationCount.h"
#include "platform/core/SceneEvent.h"

using namespace eng;

namespace {

using Trail = std::vector<std::string>;

// Big enough that std::function keeps it on the heap: a copy of the event would allocate.
struct Payload {
  // Zero-filled, so `bytes[0] + 1` adds exactly 1 per call while still making the closure use its
  // copy of the payload.
  std::array<char, 64> bytes{};
  std::string text;
};

SceneEvent::PersistentCall Call(std::string description, std::function<void()> fn) {
  return {std::move(description), std::move(fn)};
}

TEST(SceneEventTest, InvokingAllocatesNothing) {
  SceneEvent ev;
  int n = 0;
  Payload big;
  big.text = "a text longer than any small-string buffer keeps in place";
  ev.AddPersistentCall(Call("Canvas/Panel/Button:Component.SomeOperationName", [&n, big] { n += big.bytes[0] + 1; }));
  for (int i = 0; i < 3; ++i) ev.AddListener([&n, big] { n += big.bytes[0] + 1; });
  BasicSceneEvent<float> valued;
  float sum = 0;
  valued.AddListener([&sum, big](float v) { sum += v + big.bytes[0]; });
  // One invoke of each event before the baseline is read, so that anything set up on a first call
  // stays out of the count.
  ev.Invoke();
  valued.Invoke(1);
  const int64_t before = AllocationCount::Total();
  for (int i = 0; i < 100; ++i) {
    ev.Invoke();
    valued.Invoke(0.5f);
  }
  EXPECT_EQ(AllocationCount::Total() - before, 0);
  // One persistent call and three listeners make 4 per invoke; 1 invoke before the baseline plus
  // 100 after it gives 404.
  EXPECT_EQ(n, 4 * 101);
  // 1 from the first invoke, then 100 times 0.5, which a float holds exactly.
  EXPECT_FLOAT_EQ(sum, 1 + 50);
}

// What a call may do to the event it runs in, and what that invoke and the next one run.
TEST(SceneEventTest, ChangesDuringAnInvokeApplyFromTheNextOne) {
  struct Case {
    const char* name;
    // Wires `ev`; the listener named "b" is the one that changes it.
    void (*wire)(SceneEvent& ev, Trail& log);
    Trail first, second;
  };
  const Case cases[] = {
      {"an added listener waits for the next invoke",
       [](SceneEvent& ev, Trail& log) {
         ev.AddListener([&log] { log.push_back("a"); });
         ev.AddListener([&ev, &log] {
           log.push_back("b");
           // The second invoke adds another "new" that would run only in a third, so the second
           // trail holds just one.
           ev.AddListener([&log] { log.push_back("new"); });
         });
         ev.AddListener([&log] { log.push_back("c"); });
       },
       {"a", "b", "c"},
       {"a", "b", "c", "new"}},
      {"a listener removed by an earlier one still runs in this invoke",
       [](SceneEvent& ev, Trail& log) {
         // Static because `wire` is a plain function pointer, so its lambda cannot capture, and an
         // ordinary local would be gone once `wire` returns. The listener reads the id only when
         // invoked, after it has been set below.
         static int cId;
         ev.AddListener([&log] { log.push_back("a"); });
         ev.AddListener([&ev, &log] {
           log.push_back("b");
           // The second invoke removes the same id again, and that must leave the other listeners
           // alone.
           ev.RemoveListener(cId);
         });
         cId = ev.AddListener([&log] { log.push_back("c"); });
       },
       {"a", "b", "c"},
       {"a", "b"}},
      {"a listener that removes itself keeps its state to the end of its call",
       [](SceneEvent& ev, Trail& log) {
         static int bId;
         ev.AddListener([&log] { log.push_back("a"); });
         auto owned = std::make_shared<std::string>("b");
         bId = ev.AddListener([&ev, &log, owned] {
           // Removal comes before the read on purpose: once `wire` has returned, only the closure
           // owns the string, so freeing the closure here would leave `owned` dangling.
           ev.RemoveListener(bId);
           log.push_back(*owned);  // the closure must still be alive here
         });
         ev.AddListener([&log] { log.push_back("c"); });
       },
       {"a", "b", "c"},
       {"a", "c"}},
      {"rewiring (remove all, add one) runs the old rest now and only the new one next",
       [](SceneEvent& ev, Trail& log) {
         ev.AddListener([&log] { log.push_back("a"); });
         Payload big;
         big.text = "b";
         ev.AddListener([&ev, &log, big] {
           ev.RemoveAllListeners();
           ev.AddListener([&log] { log.push_back("new"); });
           log.push_back(big.text);
         });
         ev.AddListener([&log] { log.push_back("c"); });
       },
       {"a", "b", "c"},
       {"new"}},
      {"a persistent call's new listener runs in the same invoke",
       [](SceneEvent& ev, Trail& log) {
         ev.AddPersistentCall(Call("p", [&ev, &log] {
           log.push_back("p");
           // The count check stops the second invoke from adding another listener. Persistent
           // calls run first and the listeners are taken after them, which is why "b" already runs
           // in the first invoke.
           if (ev.listenerCount() == 0) ev.AddListener([&log] { log.push_back("b"); });
         }));
       },
       {"p", "b"},
       {"p", "b"}},
      {"persistent calls cleared by a call still run in this invoke",
       [](SceneEvent& ev, Trail& log) {
         ev.AddPersistentCall(Call("p1", [&ev, &log] {
           log.push_back("p1");
           ev.ClearPersistentCalls();
         }));
         ev.AddPersistentCall(Call("p2", [&log] { log.push_back("p2"); }));
         ev.AddListener([&log] { log.push_back("b"); });
       },
       {"p1", "p2", "b"},
       {"b"}},
      {"an invoke from inside a call sees the listeners as they are then",
       [](SceneEvent& ev, Trail& log) {
         ev.AddListener([&ev, &log] {
           log.push_back("b");
           // First invoke: the count is 1, so b adds "new" and invokes again; the inner b sees 2
           // and returns, then "new" runs. The outer invoke still walks its single listener,
           // giving b, b, new. In the second invoke the count is 3, so b returns and "new" and
           // "late" follow.
           if (ev.listenerCount() != 1) return;
           ev.AddListener([&log] { log.push_back("new"); });
           ev.Invoke();  // runs b (which now returns at once) and new
           ev.AddListener([&log] { log.push_back("late"); });
         });
       },
       {"b", "b", "new"},
       {"b", "new", "late"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneEvent ev;
    Trail log;
    c.wire(ev, log);
    ev.Invoke();
    EXPECT_EQ(log, c.first);
    log.clear();
    ev.Invoke();
    EXPECT_EQ(log, c.second);
  }
}

TEST(SceneEventTest, AnEventDestroyedByItsOwnCallFinishesWhatItStarted) {
  Trail log;
  auto ev = std::make_unique<SceneEvent>();
  ev->AddListener([&log] { log.push_back("a"); });
  ev->AddListener([&ev, &log] {
    log.push_back("b");
    // Destroys the event while its own Invoke is still on the stack; the "c" listener after this
    // one must still run.
    ev.reset();
  });
  auto owned = std::make_shared<std::string>("c");
  ev->AddListener([&log, owned] { log.push_back(*owned); });
  SceneEvent* raw = ev.get();
  raw->Invoke();
  EXPECT_EQ(log, (Trail{"a", "b", "c"}));
  EXPECT_EQ(ev, nullptr);
  EXPECT_EQ(owned.use_count(), 1);  // the kept listeners went at the end of that invoke

  // Gone during its persistent calls: the rest of those run, the listeners do not.
  log.clear();
  ev = std::make_unique<SceneEvent>();
  ev->AddPersistentCall(Call("p1", [&ev, &log] {
    log.push_back("p1");
    ev.reset();
  }));
  ev->AddPersistentCall(Call("p2", [&log] { log.push_back("p2"); }));
  ev->AddListener([&log] { log.push_back("b"); });
  ev->Invoke();
  EXPECT_EQ(log, (Trail{"p1", "p2"}));
}

TEST(SceneEventTest, ACopyOrMoveMadeDuringAnInvokeIsIndependent) {
  Trail log;
  SceneEvent ev, copy, moved;
  ev.AddListener([&] {
    log.push_back("a");
    // The copy has to come before the move, while `ev` still holds both listeners; `copy` and
    // `moved` then end with two each.
    copy = ev;
    moved = std::move(ev);  // the running invoke keeps what it walks
    // Gives `ev` a definite empty state instead of relying on what a move leaves behind.
    ev = SceneEvent();
  });
  ev.AddListener([&log] { log.push_back("b"); });
  ev.Invoke();
  EXPECT_EQ(log, (Trail{"a", "b"}));
  EXPECT_EQ(ev.listenerCount(), 0);
  EXPECT_EQ(copy.listenerCount(), 2);
  EXPECT_EQ(moved.listenerCount(), 2);
  // Moved and copied events that no invoke walks run their listeners as before.
  log.clear();
  SceneEvent plain;
  plain.AddListener([&log] { log.push_back("x"); });
  SceneEvent second(std::move(plain));
  second.Invoke();
  SceneEvent third(second);
  third.Invoke();
  EXPECT_EQ(log, (Trail{"x", "x"}));
}

}  // namespace
