/*
 * Each TriggerDelay call starts a separate coroutine, so overlapping calls each fire the event
 * when their own wait ends.
 */
#include "game/flow/DelayTrigger.h"
#include "platform/data/Registry.h"

void DelayTrigger::TriggerDelay(float t) { StartRoutine(Wait(t)); }

eng::Routine DelayTrigger::Wait(float t) {
  co_await eng::WaitForSeconds(t);
  delayEvent.Invoke();
}

REGISTER_COMPONENT(DelayTrigger)
    .field("delayEvent", &DelayTrigger::delayEvent)
    .op("TriggerDelay", &DelayTrigger::TriggerDelay);
