/*
 * Registers the four events by name, so a scene can attach its own responses to each lifecycle
 * moment.
 */
#include "game/flow/EventTriggers.h"
#include "platform/data/Registry.h"

REGISTER_COMPONENT(EventTriggers)
    .field("OnAwakeEvent", &EventTriggers::OnAwakeEvent)
    .field("OnEnableEvent", &EventTriggers::OnEnableEvent)
    .field("OnDisableEvent", &EventTriggers::OnDisableEvent)
    .field("OnStartEvent", &EventTriggers::OnStartEvent);
