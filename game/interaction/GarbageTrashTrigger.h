#pragma once
// The garbage container's trigger volume: every accepted garbage item that enters it frees the
// player's hands at once, counts one on the task line of `taskMainEnum` and is deactivated.
#include "game/interaction/TaskMainEnum.h"
#include "game/interaction/TriggerEvents.h"

class GarbageTrashTrigger : public TriggerEvents {
  VOSTREL_COMPONENT(GarbageTrashTrigger)

  TaskMainEnum taskMainEnum = TaskMainEnum::THROW_GARBAGE;

  void OnTriggerEnter(eng::Collider* other) override;
};
