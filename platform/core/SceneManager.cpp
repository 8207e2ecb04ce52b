/*
 * Keeps the loaded scenes and carries out scene changes from a queue. A request only adds an
 * entry; ProcessLoads later works through the entries from the front, and a load held back from
 * activation blocks those behind it. LoadScene prepares the content at once so that it can report
 * failure, while an async request is prepared when its turn comes. Both end in Activate, which
 * swaps scenes, instantiates objects, runs the loaded callbacks and completes the operation. A
 * source must be set before anything is prepared.
 */
#include "platform/core/SceneManager.h"

#include <algorithm>
#include <deque>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace eng {
namespace {

struct PendingLoad {
  std::string name;
  LoadSceneMode mode;
  AsyncOperationPtr op;
  // Null for an async load until ProcessLoads has prepared it, and for an unload throughout.
  std::shared_ptr<PreparedScene> prepared;
  bool unload = false;
};

struct State {
  SceneSource* source = nullptr;
  std::vector<std::string> buildList;
  std::vector<std::unique_ptr<Scene>> scenes;
  // Kept outside `scenes`, so a Single load, sceneCount and the lookups by name or index pass it
  // by.
  std::unique_ptr<Scene> persistent;
  Scene* active = nullptr;
  std::deque<PendingLoad> pending;
  std::vector<std::function<void(Scene*, LoadSceneMode)>> loadedCbs;
};

State& St() {
  static State& s = *new State();  // never destroyed: see Engine::Shutdown
  return s;
}

void Activate(PendingLoad& p) {
  State& s = St();
  if (p.mode == LoadSceneMode::Single) {
    // The list is emptied before teardown, so hooks run by DestroyAll see no loaded scenes and can
    // change s.scenes without disturbing this loop.
    auto old = std::move(s.scenes);
    s.scenes.clear();
    s.active = nullptr;
    for (auto& sc : old) sc->DestroyAll();
  }
  auto scene = std::make_unique<Scene>(p.prepared->name);
  scene->SetPath(p.prepared->path);
  scene->buildIndex = SceneManager::BuildIndexOf(p.prepared->name);
  Scene* raw = scene.get();
  // Listed and made active before Instantiate, so code that runs while objects are created already
  // finds this scene. An Additive load becomes active only when nothing else is.
  s.scenes.push_back(std::move(scene));
  if (p.mode == LoadSceneMode::Single || !s.active) s.active = raw;
  std::string err;
  if (!s.source->Instantiate(*p.prepared, *raw, err))
    Log::Error("scene '" + p.name + "' failed to load: " + err);
  // A copy, since a callback may call AddSceneLoaded and reallocate the vector; one added here
  // first runs at the next load.
  auto cbs = s.loadedCbs;
  for (auto& cb : cbs) cb(raw, p.mode);
  p.op->Complete();
}

std::shared_ptr<PreparedScene> Prepare(const std::string& name) {
  State& s = St();
  if (!s.source) {
    Log::Error("no scene source: cannot load '" + name + "'");
    return nullptr;
  }
  std::string err;
  auto p = s.source->Prepare(name, err);
  if (!p) Log::Error("scene '" + name + "' cannot be loaded: " + err);
  return p;
}

}  // namespace

void SceneManager::SetSource(SceneSource* src) { St().source = src; }
SceneSource* SceneManager::Source() { return St().source; }
void SceneManager::SetBuildList(std::vector<std::string> names) { St().buildList = std::move(names); }

int SceneManager::BuildIndexOf(const std::string& name) {
  auto& b = St().buildList;
  auto it = std::find(b.begin(), b.end(), name);
  return it == b.end() ? -1 : static_cast<int>(it - b.begin());
}

std::string SceneManager::NameOfBuildIndex(int i) {
  auto& b = St().buildList;
  return (i >= 0 && i < static_cast<int>(b.size())) ? b[i] : std::string();
}

bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  auto prepared = Prepare(name);
  if (!prepared) return false;
  auto op = std::make_shared<AsyncOperation>();
  op->SetProgress(0.9f);
  St().pending.push_back(PendingLoad{name, mode, op, prepared});
  return true;
}

bool SceneManager::LoadScene(int idx, LoadSceneMode mode) {
  std::string n = NameOfBuildIndex(idx);
  if (n.empty()) {
    Log::Error("no scene at build index " + std::to_string(idx));
    return false;
  }
  return LoadScene(n, mode);
}

AsyncOperationPtr SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  St().pending.push_back(PendingLoad{name, mode, op, nullptr});
  return op;
}

AsyncOperationPtr SceneManager::LoadSceneAsync(int idx, LoadSceneMode mode) {
  return LoadSceneAsync(NameOfBuildIndex(idx), mode);
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  PendingLoad p{name, LoadSceneMode::Additive, op, nullptr};
  p.unload = true;
  St().pending.push_back(std::move(p));
  return op;
}

bool SceneManager::CancelLoad(const AsyncOperationPtr& op) {
  auto& q = St().pending;
  auto it = std::find_if(q.begin(), q.end(), [&](const PendingLoad& p) { return p.op == op && !p.unload; });
  if (!op || it == q.end()) return false;
  q.erase(it);
  op->Complete();
  return true;
}

void SceneManager::ProcessLoads() {
  State& s = St();
  // Only the requests made before this frame's end: a scene that asks for a load while waking
  // gets it on the next frame, and one that loads itself cannot spin here.
  size_t budget = s.pending.size();
  // With two requests queued the budget is 2, so a third added by the first waits for the next
  // call. The empty check is needed because code run inside the loop may cancel requests and leave
  // fewer than the budget.
  while (budget-- > 0 && !s.pending.empty()) {
    PendingLoad& p = s.pending.front();
    if (p.unload) {
      auto it = std::find_if(s.scenes.begin(), s.scenes.end(),
                             [&](auto& sc) { return sc->name() == p.name; });
      if (it != s.scenes.end()) {
        // Leaves the list and stops being active before its hooks run. With A and B loaded and A
        // active, unloading A makes B active; unloading the last one leaves null.
        std::unique_ptr<Scene> gone = std::move(*it);
        s.scenes.erase(it);
        if (s.active == gone.get()) s.active = s.scenes.empty() ? nullptr : s.scenes.front().get();
        gone->DestroyAll();
      }
      auto op = p.op;
      s.pending.pop_front();
      op->Complete();
      continue;
    }
    if (!p.prepared) {
      p.prepared = Prepare(p.name);
      if (!p.prepared) {
        // Copied first, as pop_front destroys the entry that p refers to.
        auto op = p.op;
        s.pending.pop_front();
        op->Complete();  // a failed load ends; the old scene stays
        continue;
      }
      p.op->SetProgress(0.9f);
      // The prepared content stays in the entry, so the next call skips Prepare and goes straight
      // to the check below.
      if (!p.op->allowSceneActivation) return;  // hold; later loads queue behind it
    }
    if (!p.op->allowSceneActivation) return;
    // Moved out and popped before Activate, whose hooks and callbacks may themselves queue or
    // clear requests.
    PendingLoad cur = std::move(p);
    s.pending.pop_front();
    Activate(cur);
  }
}

bool SceneManager::HasPendingLoads() { return !St().pending.empty(); }

Scene* SceneManager::GetActiveScene() { return St().active; }

bool SceneManager::SetActiveScene(Scene* sc) {
  // Null and the persistent scene are not in this list, so passing them leaves the active scene
  // unchanged.
  for (auto& s : St().scenes)
    if (s.get() == sc) {
      St().active = sc;
      return true;
    }
  return false;
}

int SceneManager::sceneCount() { return static_cast<int>(St().scenes.size()); }

Scene* SceneManager::GetSceneAt(int i) {
  auto& v = St().scenes;
  return (i >= 0 && i < static_cast<int>(v.size())) ? v[i].get() : nullptr;
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
  for (auto& s : St().scenes)
    if (s->name() == name) return s.get();
  return nullptr;
}

Scene* SceneManager::PersistentScene() {
  State& s = St();
  if (!s.persistent) s.persistent = std::make_unique<Scene>("DontDestroyOnLoad");
  return s.persistent.get();
}

std::vector<Scene*> SceneManager::AllScenes() {
  std::vector<Scene*> out;
  for (auto& s : St().scenes) out.push_back(s.get());
  if (St().persistent) out.push_back(St().persistent.get());
  return out;
}

void SceneManager::AddSceneLoaded(std::function<void(Scene*, LoadSceneMode)> cb) {
  St().loadedCbs.push_back(std::move(cb));
}

Scene* SceneManager::CreateEmptyScene(const std::string& name) {
  State& s = St();
  s.scenes.push_back(std::make_unique<Scene>(name));
  Scene* raw = s.scenes.back().get();
  if (!s.active) s.active = raw;
  return raw;
}

void SceneManager::UnloadAll() {
  State& s = St();
  s.pending.clear();
  auto scenes = std::move(s.scenes);
  s.scenes.clear();
  s.active = nullptr;
  for (auto& sc : scenes) sc->DestroyAll();
  // Emptied but not freed, so pointers from PersistentScene stay valid.
  if (s.persistent) s.persistent->DestroyAll();
  s.loadedCbs.clear();
}

}  // namespace eng
