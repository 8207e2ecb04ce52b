/*
 * Counts and deactivates accepted trash after the inherited entry event; the tag check also rules
 * out a null collider, which the final deactivation relies on.
 */
#include "game/interaction/TrashBinTrigger.h"

#include "platform/data/Registry.h"

#include "game/interaction/TaskManager.h"
#include "platform/core/GameObject.h"

void TrashBinTrigger::OnTriggerEnter(eng::Collider* other) {
  TriggerEvents::OnTriggerEnter(other);
  if (!CheckTags(other)) return;
  if (TaskManager* tm = TaskManager::Instance()) tm->UpdateTaskList(taskMainEnum, 0);
  other->gameObject()->SetActive(false);
}

REGISTER_COMPONENT(TrashBinTrigger)
    .base<TriggerEvents>()
    .field("taskMainEnum", &TrashBinTrigger::taskMainEnum);
