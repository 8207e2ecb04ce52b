/*
 * Outlines an item when it is looked at, has physics carry it once picked, and throws it on drop.
 * A look wires the pick button; the press lets PhysicsPickup take hold, then PICK shows the guides
 * and turns the button into a drop.
 */
#include "game/interaction/PlaceableItems.h"

#include "platform/data/Registry.h"

#include "game/interaction/ActionBtn.h"
#include "game/interaction/PhysicsPickup.h"

void PlaceableItems::Start() {
  // True makes Picked_Item take the item off the camera again and ReposObject steer it.
  SetCanReposObject(true);
  outline = GetComponent<eng::Outline>();
}

void PlaceableItems::AssignListener() {
  if (eng::Outline* o = outline.Get()) o->SetEnabled(true);
  ActionBtn::WireIn(ActionBtn::Slot::Trashbin, "PICK Item", this, &PlaceableItems::PerformAction);
  // Registered on each look because the single callback slot may have been taken by another object
  // since.
  PhysicsPickup::RegisterRemoveWhenNotHit(this);
}

void PlaceableItems::PerformAction() {
  if (PhysicsPickup* pp = PhysicsPickup::Current()) pp->Picked_Item();
  PICK();
}

void PlaceableItems::PICK() {
  if (eng::GameObject* h = highlighter.Get()) h->SetActive(true);
  if (eng::GameObject* h = hud.Get()) h->SetActive(true);
  ActionBtn::WireIn(ActionBtn::Slot::Trashbin, "DROP Item", this, &PlaceableItems::DROP);
}

void PlaceableItems::DROP() {
  if (eng::GameObject* h = highlighter.Get()) h->SetActive(false);
  if (eng::GameObject* h = hud.Get()) h->SetActive(false);
  // DropItem also hides the second button, so the drop wired in PICK is not offered after the
  // throw.
  if (PhysicsPickup* pp = PhysicsPickup::Current()) pp->DropItem();
}

void PlaceableItems::RemoveWhenNotHit() {
  if (eng::Outline* o = outline.Get()) o->SetEnabled(false);
}

REGISTER_COMPONENT(PlaceableItems)
    .field("highlighter", &PlaceableItems::highlighter)
    .field("hud", &PlaceableItems::hud)
    .op("AssignListener", &PlaceableItems::AssignListener)
    .op("PICK", &PlaceableItems::PICK)
    .op("DROP", &PlaceableItems::DROP)
    .op("RemoveWhenNotHit", &PlaceableItems::RemoveWhenNotHit);
