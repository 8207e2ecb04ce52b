#include "game/interaction/GarbageTrashTrigger.h"

#include "platform/data/Registry.h"

#include "game/flow/GameManager.h"
#include "game/interaction/Garbage_Item.h"
#include "game/interaction/PhysicsPickup.h"
#include "game/interaction/TaskManager.h"
#include "platform/core/GameObject.h"

void GarbageTrashTrigger::OnTriggerEnter(eng::Collider* other) {
  TriggerEvents::OnTriggerEnter(other);
  if (!CheckTags(other)) return;
  if (GameManager* gm = GameManager::Instance()) gm->isPicked = false;
  if (TaskManager* tm = TaskManager::Instance()) tm->UpdateTaskList(taskMainEnum, 0);
  eng::GameObject* item = other->gameObject();
  // Carried straight in, the item is still held: end that hold here, or the drop button and the
  // item's hud would stay bound to an object that is gone.
  PhysicsPickup* pp = PhysicsPickup::Current();
  if (pp && pp->curObject == item) {
    if (Garbage_Item* g = item->GetComponent<Garbage_Item>())
      if (eng::GameObject* hud = g->hud.Get()) hud->SetActive(false);
    pp->ForgetHeldObject();
  }
  item->SetActive(false);
}

REGISTER_COMPONENT(GarbageTrashTrigger)
    .base<TriggerEvents>()
    .field("taskMainEnum", &GarbageTrashTrigger::taskMainEnum);
