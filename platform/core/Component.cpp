/*
 * Carries a component through enabling, ticking and destruction, leaving the work to its
 * GameObject, Engine and Routines. SetEnabled records the flag and, while the object is active,
 * has the GameObject enable or disable the component. The base tick hooks clear their own flag,
 * then have Engine drop the component from that list.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace eng {
namespace {
Component::OpInvoker g_invoker = nullptr;
}

Component::~Component() {
  // Engine's tick lists hold raw pointers, so an entry left behind would be called after this
  // memory is gone.
  Engine::Unregister(this);
  if (startedRoutines_) Routines::StopAll(this);
}

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
  if (on) {
    if (!awoken_) {
      awoken_ = true;
      // Awake may destroy this component, so the handle is tested before any member is read again.
      Ref<Component> alive(this);
      Awake();
      if (!alive || !enabled_ || !gameObject_->activeInHierarchy()) return;
    }
    gameObject_->EnableComponent(this);
  } else {
    gameObject_->DisableComponent(this);
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(std::string_view t) const { return gameObject_ && gameObject_->tag == t; }

RoutineHandle Component::StartRoutine(Routine r) {
  // A disabled component may still start routines while its object is active.
  if (!isActiveAndEnabled() && !(gameObject_ && gameObject_->activeInHierarchy())) {
    // Like the engine's own: a routine cannot start on an inactive object.
    return {};
  }
  startedRoutines_ = true;
  return Routines::Start(this, std::move(r));
}

void Component::StopRoutine(RoutineHandle h) { Routines::Stop(h); }
void Component::StopAllRoutines() { Routines::StopAll(this); }

// The base hooks run only for components that do not override them: they leave the list.
void Component::Update() {
  wantsUpdate_ = false;
  Engine::DropUnwantedTicks(this);
}
void Component::LateUpdate() {
  wantsLateUpdate_ = false;
  Engine::DropUnwantedTicks(this);
}
void Component::FixedUpdate() {
  wantsFixedUpdate_ = false;
  Engine::DropUnwantedTicks(this);
}
void Component::OnTriggerStay(Collider*) { wantsTriggerStay_ = false; }

void Component::SetOpInvoker(OpInvoker fn) { g_invoker = fn; }
Component::OpInvoker Component::opInvoker() { return g_invoker; }

}  // namespace eng
