/*
 * Turns a look into a pick-up and a pick-up into a drop. Being addressed wires the item button to
 * PerformAction, which asks the pickup to take the item and then wires the drop button; DROP hides
 * the hud and hands the release back to the pickup.
 */
#include "game/interaction/Garbage_Item.h"

#include "platform/data/Registry.h"

#include "game/interaction/ActionBtn.h"
#include "game/interaction/PhysicsPickup.h"

void Garbage_Item::Start() {
  SetCanReposObject(true);
  outline = GetComponent<eng::Outline>();
}

void Garbage_Item::AssignListener() {
  PhysicsPickup* pp = PhysicsPickup::Current();
  if (eng::Outline* o = outline.Get()) {
    // Hands the pickup the outline that is lit now, replacing the one it had noted before.
    if (pp) pp->currentOutline = o;
    o->SetEnabled(true);
  }
  ActionBtn::WireIn(ActionBtn::Slot::Item, "PICK", this, &Garbage_Item::PerformAction);
  PhysicsPickup::RegisterRemoveWhenNotHit(this);
}

void Garbage_Item::PerformAction() {
  if (PhysicsPickup* pp = PhysicsPickup::Current()) pp->Picked_Item();
  // Runs even without a pickup, so the hud and drop button do not prove that the item is held.
  PICK();
}

void Garbage_Item::PICK() {
  if (eng::GameObject* h = hud.Get()) h->SetActive(true);
  // Wired once per pick, unlike the item button, which is rewired while the item is addressed.
  ActionBtn::WireIn(ActionBtn::Slot::Trashbin, "DROP", this, &Garbage_Item::DROP);
}

void Garbage_Item::DROP() {
  if (eng::GameObject* h = hud.Get()) h->SetActive(false);
  if (PhysicsPickup* pp = PhysicsPickup::Current()) pp->DropItem();
}

void Garbage_Item::RemoveWhenNotHit() {
  if (eng::Outline* o = outline.Get()) o->SetEnabled(false);
}

REGISTER_COMPONENT(Garbage_Item)
    .field("hud", &Garbage_Item::hud)
    .op("AssignListener", &Garbage_Item::AssignListener)
    .op("PICK", &Garbage_Item::PICK)
    .op("DROP", &Garbage_Item::DROP)
    .op("RemoveWhenNotHit", &Garbage_Item::RemoveWhenNotHit)
    .op("AutoDrop", &Garbage_Item::AutoDrop);
