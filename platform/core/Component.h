#pragma once
// A behaviour attached to a GameObject. The engine calls its hooks in this order:
//   Awake        once, when its object is first active in the hierarchy (or when added to one);
//   OnEnable     each time it becomes enabled and active;
//   Start        once, before its first Update;
//   FixedUpdate  each physics step (50 Hz of scaled time), then the physics step and triggers;
//   Update       each frame; routines and tweens advance after it;
//   LateUpdate   each frame, after routines and tweens;
//   OnDisable    when disabled, deactivated or destroyed while enabled;
//   OnDestroy    once, when destroyed (only if Awake ran).
// A component that does not override Update, LateUpdate or FixedUpdate costs nothing per frame:
// the base hook tells the engine so on its first call and the component leaves the list.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace eng {

class GameObject;
class Transform;
class Collider;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // enabled and its object active in the hierarchy
  bool isActiveAndEnabled() const;

  // Name of the registered type (the class name scene data uses).
  virtual const char* TypeName() const { return "Component"; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  // Wait routines owned by this component.
  RoutineHandle StartRoutine(Routine r);
  void StopRoutine(RoutineHandle h);
  void StopAllRoutines();

  // Calls the registered operation `op` of this component after `delay` seconds of game time.
  void Invoke(const std::string& op, float delay);
  void CancelInvoke();
  void CancelInvoke(const std::string& op);
  bool IsInvoking(const std::string& op) const;
  // How Invoke finds an operation by name (installed by the reflection registry).
  using OpInvoker = bool (*)(Component*, const std::string&);
  static void SetOpInvoker(OpInvoker fn);
  static OpInvoker opInvoker();

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update();
  virtual void LateUpdate();
  virtual void FixedUpdate();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationFocus(bool focused) {}
  virtual void OnApplicationQuit() {}
  virtual void OnTriggerEnter(Collider* other) {}
  // The base hook clears wantsTriggerStay, so the physics world stops calling it every step.
  virtual void OnTriggerStay(Collider* other);
  virtual void OnTriggerExit(Collider* other) {}
  virtual void OnCollisionEnter(Collider* other) {}

  // False once the base OnTriggerStay ran: this component has no handler for it.
  bool wantsTriggerStay() const { return wantsTriggerStay_; }
  // Bumped whenever a component is added to any object (cached per-object answers go stale).
  static uint64_t componentsAddedEpoch() { return componentsAddedEpoch_; }

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not since
  bool destroyed_ = false;      // teardown began: OnDestroy runs at most once
  bool startedRoutines_ = false;  // StartRoutine was called: teardown must stop its routines
  bool wantsUpdate_ = true;
  bool wantsLateUpdate_ = true;
  bool wantsFixedUpdate_ = true;
  bool wantsTriggerStay_ = true;
  int updateSlot_ = -1;
  int lateSlot_ = -1;
  int fixedSlot_ = -1;
  static inline uint64_t componentsAddedEpoch_ = 1;
};

}  // namespace eng

// In a component's class body: the type name scene data uses (registered with
// REGISTER_COMPONENT in the .cpp, platform/data/Registry.h). Leaves the access public.
#define VOSTREL_COMPONENT(Name)                                   \
 public:                                                          \
  static constexpr const char* kTypeName = #Name;                 \
  const char* TypeName() const override { return #Name; }

