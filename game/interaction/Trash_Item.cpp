/*
 * Offers a trash item to the player and sends it into the dustbin that the task manager refers to.
 * AssignListener lights the outline and wires the item button; a press goes through PICK, which
 * either calls DROP or shows a prompt. PICK asks again whether the bin is held, because that may
 * have changed since the button was wired.
 */
#include "game/interaction/Trash_Item.h"

#include "platform/data/Registry.h"

#include "game/flow/GameManager.h"
#include "game/flow/UIManager.h"
#include "game/interaction/ActionBtn.h"
#include "game/interaction/PhysicsPickup.h"
#include "game/interaction/TaskManager.h"
#include "game/interaction/TrashBin.h"

namespace {

bool DustbinHeld() {
  TaskManager* tm = TaskManager::Instance();
  // A missing task manager or bin counts as not held.
  TrashBin* bin = tm ? tm->trashBin.Get() : nullptr;
  return bin && bin->isTrashBinPicked();
}

}  // namespace

void Trash_Item::Start() {
  SetCanReposObject(false);
  outline = GetComponent<eng::Outline>();
}

void Trash_Item::AssignListener() {
  GameManager* gm = GameManager::Instance();
  // A set isPicked blocks the offer unless the dustbin itself is held.
  if (gm && gm->isPicked && !DustbinHeld()) return;
  if (eng::Outline* o = outline.Get()) {
    if (PhysicsPickup* pp = PhysicsPickup::Current()) pp->currentOutline = o;
    o->SetEnabled(true);
  }
  ActionBtn::WireIn(ActionBtn::Slot::Item, "PICK", this, &Trash_Item::PerformAction);
  PhysicsPickup::RegisterRemoveWhenNotHit(this);
}

void Trash_Item::PerformAction() { PICK(); }

void Trash_Item::PICK() {
  if (DustbinHeld()) {
    DROP();
  } else if (UIManager* ui = UIManager::Instance()) {
    ui->ShowPrompt("Pick Dustbin First");
  }
}

void Trash_Item::DROP() {
  TaskManager* tm = TaskManager::Instance();
  if (TrashBin* bin = tm ? tm->trashBin.Get() : nullptr) bin->Move_Trash_To_Target(transform());
  ActionBtn::HideIn(ActionBtn::Slot::Item, true);
}

void Trash_Item::RemoveWhenNotHit() {
  if (eng::Outline* o = outline.Get()) o->SetEnabled(false);
}

REGISTER_COMPONENT(Trash_Item)
    .op("AssignListener", &Trash_Item::AssignListener)
    .op("PICK", &Trash_Item::PICK)
    .op("DROP", &Trash_Item::DROP)
    .op("RemoveWhenNotHit", &Trash_Item::RemoveWhenNotHit)
    .op("AutoDrop", &Trash_Item::AutoDrop);
