#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace eng {

bool Engine::quitRequested_ = false;
bool Engine::suspended_ = false;
bool Engine::headless = true;

namespace {

// A list of components walked once per frame. Removal leaves a hole (O(1)); holes are compacted
// after a walk, or once they are half the list, so the walk never sees a freed component, order
// stays stable, and removing n components costs O(n) in all, not O(n) each.
struct TickList {
  std::vector<Component*> items;
  int walking = 0;
  size_t holes = 0;
  void Compact(int Component::*slot) {
    if (!holes || walking) return;
    size_t w = 0;
    for (size_t r = 0; r < items.size(); ++r)
      if (items[r]) {
        items[w] = items[r];
        items[w]->*slot = static_cast<int>(w);
        ++w;
      }
    items.resize(w);
    holes = 0;
  }
};

struct Hook {
  int id;
  int order;
  std::function<void()> fn;
  bool removed = false;
};

// Hooks of one stage. While the stage runs, additions wait in `added` and removals only mark,
// so a running hook's own function object is never moved or destroyed under it, and the walk
// copies nothing (a copy of a std::function may allocate).
struct HookList {
  std::vector<Hook> hooks;
  std::vector<Hook> added;
  int running = 0;
  bool removals = false;
};

struct InvokeEntry {
  Ref<Component> target;
  const Component* raw;
  std::string op;
  double at;
  uint64_t seq;  // order of the Invoke calls
};

struct DelayedDestroy {
  Ref<GameObject> go;
  double at;
};

struct State {
  TickList update, late, fixed;
  int teardowns = 0;  // see Engine::BeginTeardown
  std::vector<Ref<Component>> startQueue;
  HookList hooks[5];
  std::vector<std::function<void()>> shutdownHooks;
  int nextHookId = 1;
  std::vector<InvokeEntry> invokes;
  uint64_t nextInvokeSeq = 0;
  std::vector<Ref<GameObject>> destroyQueue;
  std::vector<DelayedDestroy> delayedDestroys;
  std::vector<Ref<Component>> componentDestroyQueue;
  std::vector<std::unique_ptr<GameObject>> buriedObjects;
  std::vector<std::unique_ptr<Component>> buriedComponents;
  double fixedAccumulator = 0;
  std::function<double()> realtime;
};

State& St() {
  static State& s = *new State();  // never destroyed: see Engine::Shutdown
  return s;
}

void InsertHook(std::vector<Hook>& v, Hook h) {
  auto it = std::upper_bound(v.begin(), v.end(), h.order,
                             [](int o, const Hook& x) { return o < x.order; });
  v.insert(it, std::move(h));
}

void SettleHooks(HookList& l) {
  if (l.running) return;
  if (l.removals) {
    l.hooks.erase(std::remove_if(l.hooks.begin(), l.hooks.end(), [](const Hook& h) { return h.removed; }),
                  l.hooks.end());
    l.removals = false;
  }
  if (!l.added.empty()) {
    for (auto& h : l.added) InsertHook(l.hooks, std::move(h));
    l.added.clear();
  }
}

void RunHooks(Stage s) {
  HookList& l = St().hooks[static_cast<int>(s)];
  ++l.running;
  for (size_t i = 0; i < l.hooks.size(); ++i)
    if (!l.hooks[i].removed && l.hooks[i].fn) l.hooks[i].fn();
  --l.running;
  SettleHooks(l);
}

template <class F>
void Walk(TickList& list, int Component::*slot, F&& call) {
  ++list.walking;
  size_t n = list.items.size();  // components added during the walk wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    Component* c = list.items[i];
    if (c) call(c);
  }
  --list.walking;
  list.Compact(slot);
}

void AddTo(TickList& list, Component* c, int Component::*slot) {
  if (c->*slot >= 0) return;
  c->*slot = static_cast<int>(list.items.size());
  list.items.push_back(c);
}

void RemoveFrom(TickList& list, Component* c, int Component::*slot) {
  int i = c->*slot;
  if (i < 0) return;
  if (i < static_cast<int>(list.items.size()) && list.items[i] == c) {
    list.items[i] = nullptr;
    ++list.holes;
  }
  c->*slot = -1;
  // While objects are torn down the list closes up once at the end: compacting at every half
  // would rewrite the slot of every component still listed, most of them about to go too.
  if (St().teardowns == 0 && list.holes * 2 > list.items.size()) list.Compact(slot);
}

void RunInvokes() {
  State& s = St();
  // Fire in order of due time (then of the calls to Invoke); calls may add or cancel invokes.
  // One made by a call of this pass waits for the next frame, even when due at once.
  const uint64_t limit = s.nextInvokeSeq;
  while (!s.invokes.empty()) {
    size_t i = s.invokes.size();
    for (size_t k = 0; k < s.invokes.size(); ++k) {
      const InvokeEntry& e = s.invokes[k];
      if (e.at > Time::timeD || e.seq >= limit) continue;
      if (i == s.invokes.size() || e.at < s.invokes[i].at) i = k;
    }
    if (i == s.invokes.size()) break;
    InvokeEntry e = std::move(s.invokes[i]);
    s.invokes.erase(s.invokes.begin() + static_cast<long>(i));
    Component* c = e.target.Get();
    if (!c || !c->gameObject() || !c->gameObject()->activeInHierarchy()) continue;
    auto inv = Component::opInvoker();
    if (!inv || !inv(c, e.op))
      Log::Error("Invoke: no operation '" + e.op + "' on " + c->TypeName());
  }
}

void ProcessDestroys() {
  State& s = St();
  auto comps = std::move(s.componentDestroyQueue);
  s.componentDestroyQueue.clear();
  for (auto& r : comps)
    if (Component* c = r.Get())
      GameObject::DestroyImmediate(c);
  for (size_t i = 0; i < s.delayedDestroys.size();) {
    if (!s.delayedDestroys[i].go) {
      s.delayedDestroys.erase(s.delayedDestroys.begin() + static_cast<long>(i));
    } else if (s.delayedDestroys[i].at <= Time::timeD) {
      s.destroyQueue.push_back(s.delayedDestroys[i].go);
      s.delayedDestroys.erase(s.delayedDestroys.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  while (!s.destroyQueue.empty()) {
    auto q = std::move(s.destroyQueue);
    s.destroyQueue.clear();
    GameObject::DestroyQueued(q);
  }
}

}  // namespace

void Engine::Register(Component* c) {
  State& s = St();
  if (c->wantsUpdate_) AddTo(s.update, c, &Component::updateSlot_);
  if (c->wantsLateUpdate_) AddTo(s.late, c, &Component::lateSlot_);
  if (c->wantsFixedUpdate_) AddTo(s.fixed, c, &Component::fixedSlot_);
}

void Engine::DropUnwantedTicks(Component* c) {
  State& s = St();
  if (!c->wantsUpdate_) RemoveFrom(s.update, c, &Component::updateSlot_);
  if (!c->wantsLateUpdate_) RemoveFrom(s.late, c, &Component::lateSlot_);
  if (!c->wantsFixedUpdate_) RemoveFrom(s.fixed, c, &Component::fixedSlot_);
}

void Engine::Unregister(Component* c) {
  State& s = St();
  RemoveFrom(s.update, c, &Component::updateSlot_);
  RemoveFrom(s.late, c, &Component::lateSlot_);
  RemoveFrom(s.fixed, c, &Component::fixedSlot_);
}

void Engine::BeginTeardown() { ++St().teardowns; }

void Engine::EndTeardown() {
  State& s = St();
  if (s.teardowns > 0 && --s.teardowns > 0) return;
  s.update.Compact(&Component::updateSlot_);
  s.late.Compact(&Component::lateSlot_);
  s.fixed.Compact(&Component::fixedSlot_);
}

void Engine::QueueStart(Component* c) {
  if (c->startQueued_) return;
  c->startQueued_ = true;
  St().startQueue.push_back(Ref<Component>(c));
}

void Engine::QueueDestroy(GameObject* go, float delay) {
  if (!go) return;
  if (delay > 0)
    St().delayedDestroys.push_back({Ref<GameObject>(go), Time::timeD + delay});
  else
    St().destroyQueue.push_back(Ref<GameObject>(go));
}

void Engine::QueueDestroy(Component* c) {
  if (c) St().componentDestroyQueue.push_back(Ref<Component>(c));
}

void Engine::Bury(std::unique_ptr<GameObject> go) {
  if (go) St().buriedObjects.push_back(std::move(go));
}
void Engine::Bury(std::unique_ptr<Component> c) {
  if (c) St().buriedComponents.push_back(std::move(c));
}

void Engine::FreeBuried() {
  State& s = St();
  while (!s.buriedObjects.empty() || !s.buriedComponents.empty()) {
    auto objs = std::move(s.buriedObjects);
    s.buriedObjects.clear();
    auto comps = std::move(s.buriedComponents);
    s.buriedComponents.clear();
    objs.clear();
    comps.clear();
  }
}

size_t Engine::UpdateListSize() {
  auto& it = St().update.items;
  return static_cast<size_t>(std::count_if(it.begin(), it.end(), [](Component* c) { return c; }));
}

void Engine::RunPendingStarts() {
  State& s = St();
  // Starts may enable more components; those start in the same pass.
  for (size_t i = 0; i < s.startQueue.size(); ++i) {
    Component* c = s.startQueue[i].Get();
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    c->Start();
    // Ticking begins after Start, so the walks below need not ask whether it has run.
    if (s.startQueue[i] && c->enabledCalled_ && c->isActiveAndEnabled()) Register(c);
  }
  s.startQueue.clear();
}

void Engine::Step(double unscaled) {
  State& s = St();
  if (unscaled < 0) unscaled = 0;
  if (unscaled > 0.25) unscaled = 0.25;  // a stall (debugger, load) must not explode physics
  ++Time::frameCount;
  Time::unscaledDeltaTime = static_cast<float>(unscaled);
  double scaled = suspended_ ? 0.0 : unscaled * Time::timeScale;
  Time::deltaTime = static_cast<float>(scaled);
  Time::timeD += scaled;
  Time::time = static_cast<float>(Time::timeD);
  Time::unscaledTime += static_cast<float>(unscaled);
  Time::realtimeD = s.realtime ? s.realtime() : Time::realtimeD + unscaled;
  Time::realtimeSinceStartup = static_cast<float>(Time::realtimeD);

  // 1. input and UI events
  RunHooks(Stage::Input);


  // 2. fixed steps
  s.fixedAccumulator += scaled;
  int steps = 0;
  const double fdt = Time::fixedDeltaTime;
  while (fdt > 0 && s.fixedAccumulator + 1e-9 >= fdt && steps < 8) {
    s.fixedAccumulator -= fdt;
    ++steps;
    Time::inFixedStep = true;
    Time::fixedTime += static_cast<float>(fdt);
    Walk(s.fixed, &Component::fixedSlot_, [](Component* c) { c->FixedUpdate(); });
    RunHooks(Stage::Physics);
    Time::inFixedStep = false;
  }
  if (steps == 8) s.fixedAccumulator = 0;

  // 3. Start, then Update
  RunPendingStarts();
  // Only started components are listed, and one that does not override a hook takes itself
  // off that list from the base hook: a walk is a plain loop of virtual calls.
  Walk(s.update, &Component::updateSlot_, [](Component* c) { c->Update(); });

  // 4. routines, delayed calls, tweens
  Routines::ResumeReady();
  RunInvokes();
  RunHooks(Stage::Tween);

  // 5. LateUpdate, render
  Walk(s.late, &Component::lateSlot_, [](Component* c) { c->LateUpdate(); });
  RunHooks(Stage::Render);

  // 6. end of frame
  ProcessDestroys();
  SceneManager::ProcessLoads();
  RunHooks(Stage::EndOfFrame);
  FreeBuried();
}

namespace {
std::vector<std::function<void()>>& StartupHooks() {
  static std::vector<std::function<void()>>& v = *new std::vector<std::function<void()>>();  // never destroyed: see Engine::Shutdown
  return v;
}
}  // namespace

void Engine::AddStartupHook(std::function<void()> fn) { StartupHooks().push_back(std::move(fn)); }

void Engine::RunStartupHooks() {
  for (auto& h : StartupHooks()) h();
}

void Engine::SetRealtimeSource(std::function<double()> now) { St().realtime = std::move(now); }

int Engine::AddHook(Stage st, std::function<void()> fn, int order) {
  State& s = St();
  HookList& l = s.hooks[static_cast<int>(st)];
  int id = s.nextHookId++;
  Hook h{id, order, std::move(fn)};
  if (l.running)
    l.added.push_back(std::move(h));  // runs from the next time the stage runs
  else
    InsertHook(l.hooks, std::move(h));
  return id;
}

void Engine::RemoveHook(int id) {
  for (HookList& l : St().hooks) {
    l.added.erase(std::remove_if(l.added.begin(), l.added.end(), [id](const Hook& h) { return h.id == id; }),
                  l.added.end());
    for (Hook& h : l.hooks)
      if (h.id == id && !h.removed) {
        h.removed = true;
        l.removals = true;
      }
    SettleHooks(l);
  }
}

void Engine::AddShutdownHook(std::function<void()> fn) { St().shutdownHooks.push_back(std::move(fn)); }

namespace {
template <class F>
void ForEachComponent(F&& f) {
  std::vector<Ref<Component>> all;
  std::vector<GameObject*> stack;
  for (Scene* s : SceneManager::AllScenes())
    for (GameObject* r : s->GetRootGameObjects()) stack.push_back(r);
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (!g->activeInHierarchy()) continue;
    for (auto& c : g->components()) all.push_back(Ref<Component>(c.get()));
    for (auto& ch : g->children()) stack.push_back(ch.get());
  }
  for (auto& r : all)
    if (Component* c = r.Get())
      if (c->enabled()) f(c);
}
}  // namespace

void Engine::SendApplicationPause(bool p) {
  ForEachComponent([p](Component* c) { c->OnApplicationPause(p); });
}
void Engine::SendApplicationFocus(bool f) {
  ForEachComponent([f](Component* c) { c->OnApplicationFocus(f); });
}
void Engine::SendApplicationQuit() {
  ForEachComponent([](Component* c) { c->OnApplicationQuit(); });
}

void Engine::Shutdown() {
  for (auto& h : St().shutdownHooks) h();
  TearDownAtExit();
  St().fixedAccumulator = 0;
  quitRequested_ = false;
  suspended_ = false;
  Time::Reset();
}

// Scenes first (their components may still stop routines and queue destroys), then what the
// destroyed objects left behind.
void Engine::TearDownAtExit() {
  SceneManager::UnloadAll();
  Routines::Clear();
  FreeBuried();
  State& s = St();
  s.startQueue.clear();
  s.invokes.clear();
  s.destroyQueue.clear();
  s.delayedDestroys.clear();
  s.componentDestroyQueue.clear();
  FreeBuried();
}

// [SECTION] delayed calls by name

void Component::Invoke(const std::string& op, float delay) {
  State& s = St();
  s.invokes.push_back({Ref<Component>(this), this, op, Time::timeD + std::max(0.0f, delay), s.nextInvokeSeq++});
}

void Component::CancelInvoke() {
  auto& v = St().invokes;
  v.erase(std::remove_if(v.begin(), v.end(), [this](const InvokeEntry& e) { return e.raw == this; }),
          v.end());
}

void Component::CancelInvoke(const std::string& op) {
  auto& v = St().invokes;
  v.erase(std::remove_if(v.begin(), v.end(),
                         [&](const InvokeEntry& e) { return e.raw == this && e.op == op; }),
          v.end());
}

bool Component::IsInvoking(const std::string& op) const {
  for (auto& e : St().invokes)
    if (e.raw == this && e.op == op && e.target) return true;
  return false;
}

}  // namespace eng
