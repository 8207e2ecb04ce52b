#pragma once
// Runs a scene event after a delay of game time; every call starts its own wait.
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneEvent.h"

class DelayTrigger : public eng::Component {
  VOSTREL_COMPONENT(DelayTrigger)

  eng::SceneEvent delayEvent;

  void TriggerDelay(float t);

 private:
  eng::Routine Wait(float t);
};
