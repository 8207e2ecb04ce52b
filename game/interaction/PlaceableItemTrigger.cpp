/*
 * Snaps the pickup's current body onto this target's pose when the player presses the first
 * button. The button, PICK and DROP all lead to the same code, which reports to the task list,
 * fixes the body in place and clears the hold. It does not go through DropItem, so there is no
 * throw and no one-second wait.
 */
#include "game/interaction/PlaceableItemTrigger.h"

#include "platform/data/Registry.h"

#include "game/flow/GameManager.h"
#include "game/flow/UIManager.h"
#include "game/interaction/ActionBtn.h"
#include "game/interaction/PhysicsPickup.h"
#include "game/interaction/TaskManager.h"
#include "platform/physics/Rigidbody.h"

void PlaceableItemTrigger::Start() { SetCanReposObject(false); }

void PlaceableItemTrigger::AssignListener() {
  ActionBtn::WireIn(ActionBtn::Slot::Item, "PLACE ITEM", this, &PlaceableItemTrigger::PerformAction);
}

void PlaceableItemTrigger::PerformAction() { DROP(); }

void PlaceableItemTrigger::PICK() { DROP(); }

void PlaceableItemTrigger::DROP() {
  PhysicsPickup* pp = PhysicsPickup::Current();
  eng::Rigidbody* body = pp ? pp->curBody.Get() : nullptr;
  if (!body) {
    // Nothing to place: counting the target anyway would finish work that was not done.
    if (UIManager* ui = UIManager::Instance()) ui->ShowPrompt("Pick Item First");
    return;
  }
  if (TaskManager* tm = TaskManager::Instance()) tm->UpdateTaskList(taskMainEnum, 0);
  // A kinematic body ignores gravity and forces, so the item stays at the pose set below.
  body->isKinematic = true;
  eng::Transform* placed = body->transform();
  // A tool held in camera space would otherwise keep following the view.
  if (placed->parent()) placed->SetParent(nullptr, true);
  placed->SetPosition(transform()->position());
  placed->SetRotation(transform()->rotation());
  ActionBtn::HideIn(ActionBtn::Slot::Item, true);
  body->gameObject()->layer = 0;
  // With the handles cleared FixedUpdate no longer pulls the item back to the view, and lowering
  // isPicked lets the ray address other objects at once.
  pp->curBody = nullptr;
  pp->curObject = nullptr;
  if (GameManager* gm = GameManager::Instance()) gm->isPicked = false;
  // An inactive target is no longer met by the pick ray, so looking at the spot again cannot count
  // it twice.
  gameObject()->SetActive(false);
}

REGISTER_COMPONENT(PlaceableItemTrigger)
    .field("taskMainEnum", &PlaceableItemTrigger::taskMainEnum)
    .op("AssignListener", &PlaceableItemTrigger::AssignListener)
    .op("PICK", &PlaceableItemTrigger::PICK)
    .op("DROP", &PlaceableItemTrigger::DROP)
    .op("AutoDrop", &PlaceableItemTrigger::AutoDrop);
