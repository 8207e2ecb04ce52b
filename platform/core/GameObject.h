#pragma once
// A scene object: name, tag, layer, activation, a Transform (always component 0) and an ordered
// list of components. It owns its components and its children; a Scene owns the roots.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace eng {

class Scene;

// An object's layer: reads and writes like an int, and every write counts in one shared number,
// so code that watches the layers of many objects (the physics world) compares them only after
// some object's layer was written.
class LayerField {
 public:
  LayerField(int v = 0) : v_(v) {}
  LayerField(const LayerField&) = default;
  LayerField& operator=(const LayerField& o) { return *this = o.v_; }
  LayerField& operator=(int v) {
    v_ = v;
    ++writes_;
    return *this;
  }
  operator int() const { return v_; }
  static uint64_t writes() { return writes_; }

 private:
  int v_ = 0;
  static inline uint64_t writes_ = 1;
};

class GameObject : public Object {
 public:
  // Creates an object at the root of the active scene (or of `scene`).
  static GameObject* Create(std::string name, Scene* scene = nullptr);
  static GameObject* CreateWithTransform(std::string name, std::unique_ptr<Transform> t,
                                         Scene* scene = nullptr);
  // Same, with a transform of the given subclass (RectTransform for UI objects).
  template <class T>
  static GameObject* CreateWith(std::string name, Scene* scene = nullptr);
  ~GameObject() override;

  std::string tag = "Untagged";
  LayerField layer = 0;

  Transform* transform() const { return transform_; }
  Scene* scene() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs OnEnable / OnDisable of every component below, in order; stops routines on deactivation.
  void SetActive(bool on);
  bool CompareTag(std::string_view t) const { return tag == t; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  Component* AddComponentRaw(std::unique_ptr<Component> c);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Finds an active object by name or by path ("Canvas/Panel/Button") across loaded scenes.
  static GameObject* Find(std::string_view nameOrPath);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  // Destroy at the end of the frame (after `delay` seconds of game time when given).
  static void Destroy(GameObject* go, float delay = 0);
  static void Destroy(Component* c);
  // Destroy now. Safe inside callbacks: the object leaves every list before it is freed.
  static void DestroyImmediate(GameObject* go);
  static void DestroyImmediate(Component* c);
  // Internal: the end-of-frame destroy queue. Each object is destroyed as by DestroyImmediate,
  // in queue order, but all leave their parents' lists together at the end: destroying n
  // children of one parent one by one costs one pass over its list, not n.
  static void DestroyQueued(const std::vector<Ref<GameObject>>& queue);
  // Moves a root object (or the root of its tree) to the persistent scene.
  static void DontDestroyOnLoad(GameObject* go);

  // Internal: lifecycle batching for loaders. While suspended, adding components and
  // activating objects does not call Awake/OnEnable; ResumeLifecycle runs them in tree order.
  static void SuspendLifecycle();
  static void ResumeLifecycle(GameObject* root);
  // Same for several trees of one load: all are marked active before the first Awake runs.
  static void ResumeLifecycle(const std::vector<GameObject*>& roots);
  void SetActiveSilently(bool on) { activeSelf_ = on; }

  // Hierarchy plumbing used by Transform and Scene.
  GameObject* parentObject() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  // The first child of that name, or nullptr. Hashed where there are many children: the index
  // is rebuilt after the children or any name changed.
  GameObject* FindChild(std::string_view childName) const;

 private:
  friend class Transform;
  friend class Scene;
  friend class Engine;
  friend class Component;
  GameObject() = default;
  void UpdateActiveInHierarchy(bool parentActive);
  void MarkActiveSilently(bool parentActive);
  void WakeTree();
  bool WakeComponents();  // false when the object was destroyed by a hook
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  void RemoveComponentNow(Component* c);
  void DestroyTree();
  std::unique_ptr<GameObject> Detach();
  void Attach(std::unique_ptr<GameObject> self, GameObject* newParent, Scene* sceneIfRoot, int index);
  Component* FindInChildren(bool (*match)(Component*), bool includeInactive) const;

  struct ChildIndex;
  void ChildrenChanged() { ++childrenVersion_; }

  // The last few GetComponent answers by type, misses too (game code asks for the same
  // component every frame); forgotten whenever the component list changes.
  struct Lookup {
    const void* type = nullptr;
    void* found = nullptr;  // the T* of that type's query
  };
  static constexpr int kLookups = 4;
  void ForgetLookups() const {
    for (auto& l : lookups_) l.type = nullptr;
  }

  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> children_;
  mutable std::unique_ptr<ChildIndex> childIndex_;  // see FindChild
  uint32_t childrenVersion_ = 0;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;  // set on roots; children ask their root
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool tearingDown_ = false;  // DestroyTree has begun: teardown hooks run once
  bool leaving_ = false;      // torn down by DestroyQueued, leaves its list at the end of it
  mutable uint8_t nextLookup_ = 0;
  mutable Lookup lookups_[kLookups];
};

namespace detail {
// One address per type: the key of GetComponent's answers.
template <class T>
inline constexpr char kComponentTypeKey = 0;
}  // namespace detail

// ---- templates -------------------------------------------------------------------------------

template <class T>
GameObject* GameObject::CreateWith(std::string name, Scene* scene) {
  return CreateWithTransform(std::move(name), std::make_unique<T>(), scene);
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  AddComponentRaw(std::move(c));
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  const void* key = &detail::kComponentTypeKey<T>;
  for (auto& l : lookups_)
    if (l.type == key) return static_cast<T*>(l.found);
  T* found = nullptr;
  for (auto& c : components_)
    if ((found = dynamic_cast<T*>(c.get()))) break;
  Lookup& slot = lookups_[nextLookup_];
  nextLookup_ = static_cast<uint8_t>((nextLookup_ + 1) % kLookups);
  slot.type = key;
  slot.found = found;
  return found;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* p = GetComponent<T>()) return p;
  for (auto& ch : children_)
    if (T* p = ch->GetComponentInChildren<T>(includeInactive)) return p;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (auto& c : components_)
    if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
  for (auto& ch : children_) {
    auto sub = ch->GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* g = this; g; g = g->parent_)
    if (T* p = g->GetComponent<T>()) return p;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}

}  // namespace eng
