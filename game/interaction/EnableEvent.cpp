/*
 * Each showing starts a routine that waits out the delay and then fires the shown event; hiding
 * fires the other event directly.
 */
#include "game/interaction/EnableEvent.h"

#include "platform/data/Registry.h"

void EnableEvent::OnEnable() {
  if (once && ran_) return;
  StartRoutine(Run());
}

void EnableEvent::OnDisable() { onHidden.Invoke(); }

eng::Routine EnableEvent::Run() {
  if (delay > 0) co_await eng::WaitForSeconds(delay);
  // Checked again because ran_ is set only after the wait, so a second showing meanwhile can start
  // another routine.
  if (once && ran_) co_return;
  ran_ = true;
  onShown.Invoke();
}

REGISTER_COMPONENT(EnableEvent)
    .field("delay", &EnableEvent::delay)
    .field("once", &EnableEvent::once)
    .field("onShown", &EnableEvent::onShown)
    .field("onHidden", &EnableEvent::onHidden);
