#include "platform/core/GameObject.h"

#include <unordered_map>
#include <unordered_set>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace eng {
namespace {
int g_suspend = 0;

void CollectActive(GameObject* go, std::string_view name, GameObject*& out) {
  if (out || !go->activeInHierarchy()) return;
  if (go->name == name) {
    out = go;
    return;
  }
  for (auto& ch : go->children()) CollectActive(ch.get(), name, out);
}
}  // namespace

// [SECTION] creation and ownership

GameObject* GameObject::Create(std::string name, Scene* scene) {
  return CreateWithTransform(std::move(name), std::make_unique<Transform>(), scene);
}

GameObject* GameObject::CreateWithTransform(std::string name, std::unique_ptr<Transform> t,
                                            Scene* scene) {
  if (!scene) scene = SceneManager::GetActiveScene();
  if (!scene) scene = SceneManager::CreateEmptyScene("Untitled");
  std::unique_ptr<GameObject> go(new GameObject());
  go->name.SetInitial(std::move(name));
  GameObject* raw = go.get();
  t->gameObject_ = raw;
  t->awoken_ = true;
  raw->transform_ = t.get();
  // Room for the transform and three more: most objects need one block for their list.
  raw->components_.reserve(4);
  raw->components_.push_back(std::move(t));
  raw->scene_ = scene;
  raw->activeInHierarchy_ = g_suspend == 0;
  scene->roots_.push_back(std::move(go));
  return raw;
}

// First child of each name, keyed by views of the children's names: valid while neither the
// children nor any name changed since it was built (only then are the views read).
struct GameObject::ChildIndex {
  uint32_t childrenVersion = 0;
  uint64_t nameGeneration = 0;
  std::unordered_map<std::string_view, GameObject*> first;
};

GameObject* GameObject::FindChild(std::string_view childName) const {
  // A short scan beats hashing; past this many children the index pays.
  constexpr size_t kIndexFrom = 16;
  if (children_.size() < kIndexFrom) {
    for (auto& ch : children_)
      if (ch->name == childName) return ch.get();
    return nullptr;
  }
  if (!childIndex_) childIndex_ = std::make_unique<ChildIndex>();
  ChildIndex& idx = *childIndex_;
  if (idx.childrenVersion != childrenVersion_ || idx.nameGeneration != ObjectName::Generation() ||
      idx.first.empty()) {
    idx.first.clear();
    idx.first.reserve(children_.size());
    for (auto& ch : children_) idx.first.try_emplace(std::string_view(ch->name), ch.get());
    idx.childrenVersion = childrenVersion_;
    idx.nameGeneration = ObjectName::Generation();
  }
  auto it = idx.first.find(childName);
  return it == idx.first.end() ? nullptr : it->second;
}

GameObject::~GameObject() {
  // Children first, then our components in reverse order.
  children_.clear();
  while (!components_.empty()) {
    ForgetLookups();
    components_.pop_back();
  }
}

Scene* GameObject::scene() const {
  const GameObject* g = this;
  while (g->parent_) g = g->parent_;
  return g->scene_;
}

std::unique_ptr<GameObject> GameObject::Detach() {
  if (parent_) parent_->ChildrenChanged();
  auto& list = parent_ ? parent_->children_ : scene()->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) {
      std::unique_ptr<GameObject> self = std::move(list[i]);
      list.erase(list.begin() + static_cast<long>(i));
      return self;
    }
  return nullptr;
}

void GameObject::Attach(std::unique_ptr<GameObject> self, GameObject* newParent, Scene* sceneIfRoot,
                        int index) {
  parent_ = newParent;
  if (newParent) newParent->ChildrenChanged();
  auto& list = newParent ? newParent->children_ : sceneIfRoot->roots_;
  scene_ = newParent ? nullptr : sceneIfRoot;
  if (index < 0 || index > static_cast<int>(list.size()))
    list.push_back(std::move(self));
  else
    list.insert(list.begin() + index, std::move(self));
  if (g_suspend == 0) UpdateActiveInHierarchy(newParent ? newParent->activeInHierarchy_ : true);
}

// [SECTION] components

Component* GameObject::AddComponentRaw(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  ForgetLookups();
  ++Component::componentsAddedEpoch_;
  if (tearingDown_ || !HandleValid()) {
    // Goes down with its object at the end of the frame, never woken.
    Log::Error("AddComponent on destroyed object '" + name + "'");
    raw->destroyed_ = true;
    raw->InvalidateHandle();
    return raw;
  }
  if (g_suspend == 0 && activeInHierarchy_) {
    raw->awoken_ = true;
    Ref<Component> alive(raw);
    raw->Awake();
    if (alive && raw->enabled_ && activeInHierarchy_) EnableComponent(raw);
  }
  return raw;
}

void GameObject::EnableComponent(Component* c) {
  if (c->enabledCalled_) return;
  c->enabledCalled_ = true;
  if (c->started_) Engine::Register(c);  // otherwise once Start has run
  c->OnEnable();
  if (!c->started_) Engine::QueueStart(c);
}

void GameObject::DisableComponent(Component* c) {
  if (!c->enabledCalled_) return;
  c->enabledCalled_ = false;
  Engine::Unregister(c);
  c->OnDisable();
}

void GameObject::RemoveComponentNow(Component* c) {
  if (c == transform_ || c->destroyed_) return;
  // The whole object is going: the component goes with it, hooks and all.
  if (tearingDown_) return;
  c->destroyed_ = true;
  c->destroying_ = true;
  if (c->enabledCalled_) DisableComponent(c);
  if (c->startedRoutines_) Routines::StopAll(c);
  if (c->awoken_) c->OnDestroy();
  for (size_t i = 0; i < components_.size(); ++i)
    if (components_[i].get() == c) {
      std::unique_ptr<Component> owned = std::move(components_[i]);
      components_.erase(components_.begin() + static_cast<long>(i));
      ForgetLookups();
      owned->InvalidateHandle();
      Engine::Bury(std::move(owned));
      break;
    }
}

// [SECTION] activation

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  if (g_suspend > 0) return;
  UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

namespace {
// Hooks may add, remove or destroy components and children while these lists are walked. After
// a visit the walk goes on from the same place when the list kept its shape there and starts
// over otherwise (the per-object flags make a second visit a no-op). The walk stops while
// `go()` is false, and at once when a visit returns false (its object is gone); it returns
// false then.
template <class List, class Go, class Visit>
bool RestartingWalk(const List& list, Go go, Visit visit) {
  for (size_t i = 0; go() && i < list.size();) {
    auto* item = list[i].get();
    if (!visit(item)) return false;
    if (i < list.size() && list[i].get() == item)
      ++i;
    else
      i = 0;
  }
  return true;
}
}  // namespace

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  Ref<GameObject> self(this);
  if (now) {
    if (!WakeComponents()) return;
  } else {
    bool alive = RestartingWalk(
        components_, [&] { return self && !activeInHierarchy_; },
        [&](Component* c) {
          DisableComponent(c);
          if (c->startedRoutines_) Routines::StopAll(c);
          return static_cast<bool>(self);
        });
    if (!alive) return;
  }
  if (!self) return;
  RestartingWalk(children_, [&] { return static_cast<bool>(self); }, [&](GameObject* ch) {
    ch->UpdateActiveInHierarchy(activeInHierarchy_);
    return static_cast<bool>(self);
  });
}

void GameObject::SuspendLifecycle() { ++g_suspend; }

void GameObject::ResumeLifecycle(GameObject* root) {
  std::vector<GameObject*> roots;
  if (root) roots.push_back(root);
  ResumeLifecycle(roots);
}

void GameObject::MarkActiveSilently(bool parentActive) {
  activeInHierarchy_ = parentActive && activeSelf_;
  for (auto& ch : children_) ch->MarkActiveSilently(activeInHierarchy_);
}

bool GameObject::WakeComponents() {
  Ref<GameObject> self(this);
  RestartingWalk(components_, [&] { return self && activeInHierarchy_; }, [&](Component* c) {
    bool needsAwake = !c->awoken_;
    bool needsEnable = c->enabled_ && !c->enabledCalled_;
    if (c->destroyed_ || (!needsAwake && !needsEnable)) return true;
    if (needsAwake) {
      c->awoken_ = true;
      Ref<Component> alive(c);
      c->Awake();
      if (alive && self && c->enabled_ && activeInHierarchy_) EnableComponent(c);
    } else {
      EnableComponent(c);
    }
    return static_cast<bool>(self);
  });
  return static_cast<bool>(self);
}

void GameObject::WakeTree() {
  if (!activeInHierarchy_) return;
  Ref<GameObject> self(this);
  if (!WakeComponents()) return;
  RestartingWalk(children_, [&] { return static_cast<bool>(self); }, [&](GameObject* ch) {
    ch->WakeTree();
    return static_cast<bool>(self);
  });
}

void GameObject::ResumeLifecycle(const std::vector<GameObject*>& roots) {
  if (g_suspend > 0) --g_suspend;
  if (g_suspend > 0) return;
  // Every tree is marked active before the first Awake runs, so an Awake can find objects that
  // come later in the same load.
  std::vector<Ref<GameObject>> alive;
  for (GameObject* r : roots) {
    if (!r) continue;
    r->MarkActiveSilently(r->parent_ ? r->parent_->activeInHierarchy_ : true);
    alive.emplace_back(r);
  }
  for (auto& r : alive)
    if (GameObject* g = r.Get()) g->WakeTree();
}

// [SECTION] destruction

void GameObject::DestroyTree() {
  // Re-entry (a teardown hook destroying its own object again) finds the work under way.
  if (tearingDown_) return;
  tearingDown_ = true;
  destroying_ = true;
  // A hook may detach a sibling: the walk starts over and those done return at once.
  RestartingWalk(children_, [] { return true; }, [](GameObject* ch) {
    ch->DestroyTree();
    return true;
  });
  for (size_t i = components_.size(); i-- > 0;) {
    if (i >= components_.size()) continue;
    Component* c = components_[i].get();
    DisableComponent(c);
    if (c->startedRoutines_) Routines::StopAll(c);
  }
  for (size_t i = components_.size(); i-- > 0;) {
    if (i >= components_.size()) continue;
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    c->destroying_ = true;
    if (c->awoken_ && c->HandleValid()) c->OnDestroy();
  }
  for (auto& c : components_) c->InvalidateHandle();
  InvalidateHandle();
}

void GameObject::Destroy(GameObject* go, float delay) {
  if (!go || !go->HandleValid() || go->tearingDown_) return;
  go->destroying_ = true;
  Engine::QueueDestroy(go, delay);
}

void GameObject::Destroy(Component* c) {
  if (!c || !c->HandleValid()) return;
  Engine::QueueDestroy(c);
}

void GameObject::DestroyImmediate(GameObject* go) {
  if (!go || !go->HandleValid() || go->tearingDown_) return;
  Engine::BeginTeardown();
  go->DestroyTree();
  Engine::EndTeardown();
  // Out of the hierarchy at once; freed at the end of the frame so that a callback still on
  // the stack of one of its components returns into live memory.
  std::unique_ptr<GameObject> owned = go->Detach();
  if (owned) Engine::Bury(std::move(owned));
}

void GameObject::DestroyQueued(const std::vector<Ref<GameObject>>& queue) {
  std::vector<GameObject*> torn;
  Engine::BeginTeardown();
  for (auto& r : queue) {
    GameObject* go = r.Get();
    if (!go || go->tearingDown_) continue;
    go->DestroyTree();  // its hooks, as DestroyImmediate runs them
    torn.push_back(go);
  }
  Engine::EndTeardown();
  if (torn.empty()) return;
  // Until the batch ends the torn objects stay listed (as a scene's roots do while it unloads);
  // the memory of all of them lives until the end of the frame.
  std::vector<std::vector<std::unique_ptr<GameObject>>*> lists;
  std::unordered_set<const void*> seen;
  for (GameObject* g : torn) {
    g->leaving_ = true;
    std::vector<std::unique_ptr<GameObject>>* list = nullptr;
    if (g->parent_) {
      g->parent_->ChildrenChanged();
      list = &g->parent_->children_;
    } else if (g->scene_) {
      list = &g->scene_->roots_;
    }
    if (list && seen.insert(list).second) lists.push_back(list);
  }
  std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> out;
  out.reserve(torn.size());
  for (auto* list : lists) {
    auto keep = list->begin();
    for (auto it = list->begin(); it != list->end(); ++it) {
      if (*it && (*it)->leaving_) {
        const GameObject* g = it->get();
        out.emplace(g, std::move(*it));
      } else {
        if (keep != it) *keep = std::move(*it);
        ++keep;
      }
    }
    list->erase(keep, list->end());
  }
  for (GameObject* g : torn)  // buried in queue order, as one by one
    if (auto it = out.find(g); it != out.end()) Engine::Bury(std::move(it->second));
}

void GameObject::DestroyImmediate(Component* c) {
  if (!c || !c->HandleValid() || !c->gameObject()) return;
  c->gameObject()->RemoveComponentNow(c);
}

void GameObject::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  GameObject* root = go;
  while (root->parent_) root = root->parent_;
  Scene* target = SceneManager::PersistentScene();
  if (root->scene_ == target) return;
  std::unique_ptr<GameObject> self = root->Detach();
  if (!self) return;
  root->scene_ = target;
  target->roots_.push_back(std::move(self));
}

// [SECTION] finding

GameObject* GameObject::Find(std::string_view nameOrPath) {
  bool isPath = nameOrPath.find('/') != std::string_view::npos;
  std::string_view p = nameOrPath;
  if (!p.empty() && p[0] == '/') p.remove_prefix(1);
  for (Scene* s : SceneManager::AllScenes()) {
    for (auto& r : s->roots_) {
      if (isPath) {
        size_t slash = p.find('/');
        std::string_view first = p.substr(0, slash);
        if (r->name != first || !r->activeInHierarchy_) continue;
        Transform* t = slash == std::string_view::npos ? r->transform() : r->transform()->Find(p.substr(slash + 1));
        if (t && t->gameObject()->activeInHierarchy_) return t->gameObject();
      } else {
        GameObject* out = nullptr;
        CollectActive(r.get(), nameOrPath, out);
        if (out) return out;
      }
    }
  }
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  std::vector<GameObject*> stack;
  for (Scene* s : SceneManager::AllScenes())
    for (auto& r : s->roots_) stack.push_back(r.get());
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (!g->activeInHierarchy_) continue;
    if (g->tag == tag) out.push_back(g);
    for (auto& ch : g->children_) stack.push_back(ch.get());
  }
  return out;
}

}  // namespace eng
