/*
 * Filters physics trigger callbacks by tag and passes each accepted one to the scene event for its
 * phase.
 */
#include "game/interaction/TriggerEvents.h"

#include "platform/data/Registry.h"

#include "platform/core/GameObject.h"

bool TriggerEvents::CheckTags(eng::Collider* col) const {
  // Null is rejected here, so the handlers pass their collider on unchecked.
  if (!col || !col->gameObject()) return false;
  for (const std::string& s : strs)
    if (col->gameObject()->CompareTag(s)) return true;
  return false;
}

void TriggerEvents::OnTriggerEnter(eng::Collider* other) {
  // The outcome is not returned, so an override that calls this must run CheckTags again before
  // its own work.
  if (CheckTags(other)) OnEnterTriggerEvent.Invoke();
}

void TriggerEvents::OnTriggerStay(eng::Collider* other) {
  if (CheckTags(other)) OnStayTriggerEvent.Invoke();
}

void TriggerEvents::OnTriggerExit(eng::Collider* other) {
  if (CheckTags(other)) OnExitTriggerEvent.Invoke();
}

REGISTER_COMPONENT(TriggerEvents)
    .field("strs", &TriggerEvents::strs)
    .field("OnEnterTriggerEvent", &TriggerEvents::OnEnterTriggerEvent)
    .field("OnExitTriggerEvent", &TriggerEvents::OnExitTriggerEvent)
    .field("OnStayTriggerEvent", &TriggerEvents::OnStayTriggerEvent)
    .op("CheckTags", [](TriggerEvents& self, eng::Collider* col) { (void)self.CheckTags(col); });
