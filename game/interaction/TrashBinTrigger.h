#pragma once
// The dustbin's trigger volume: every accepted trash item that enters it counts one on the task
// line of `taskMainEnum` and is deactivated.
#include "game/interaction/TaskMainEnum.h"
#include "game/interaction/TriggerEvents.h"

class TrashBinTrigger : public TriggerEvents {
  VOSTREL_COMPONENT(TrashBinTrigger)

  TaskMainEnum taskMainEnum = TaskMainEnum::TRASH_BIN;

  void OnTriggerEnter(eng::Collider* other) override;
};
