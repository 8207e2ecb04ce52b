/*
 * Runs a tile stack's pick and drop cycle on one action button slot. Picking hands the stack to
 * PhysicsPickup, shows its markers and rewires the slot to drop; dropping hides the markers and
 * has PhysicsPickup let go.
 */
#include "game/interaction/Tile.h"

#include "platform/data/Registry.h"

#include "game/interaction/ActionBtn.h"
#include "game/interaction/PhysicsPickup.h"
#include "game/interaction/TileManager.h"

void Tile::Start() { SetCanReposObject(true); }

void Tile::AssignListener() {
  ActionBtn::WireIn(ActionBtn::Slot::Trashbin, "PICK Tile", this, &Tile::PerformAction);
  PhysicsPickup::RegisterRemoveWhenNotHit(this);
}

void Tile::PerformAction() {
  // The physical pickup happens here, not in PICK, so a scene binding that calls PICK directly
  // only shows the markers and rewires the button.
  if (PhysicsPickup* pp = PhysicsPickup::Current()) pp->Picked_Item();
  PICK();
}

void Tile::PICK() {
  if (eng::GameObject* p = patchToHighlight.Get()) p->SetActive(true);
  if (eng::GameObject* h = hud.Get()) h->SetActive(true);
  if (TileManager* tm = TileManager::Instance()) tm->ActivatePickedTileHighlighter(this);
  ActionBtn::WireIn(ActionBtn::Slot::Trashbin, "DROP Tile", this, &Tile::DROP);
}

void Tile::DROP() {
  if (eng::GameObject* p = patchToHighlight.Get()) p->SetActive(false);
  // A stack that is laid does not pass through here; TileTrigger hides its hud instead.
  if (eng::GameObject* h = hud.Get()) h->SetActive(false);
  if (PhysicsPickup* pp = PhysicsPickup::Current()) pp->DropItem();
}

REGISTER_COMPONENT(Tile)
    .field("ID", &Tile::ID)
    .field("hud", &Tile::hud)
    .field("patchToHighlight", &Tile::patchToHighlight)
    .op("AssignListener", &Tile::AssignListener)
    .op("PICK", &Tile::PICK)
    .op("DROP", &Tile::DROP)
    .op("RemoveWhenNotHit", &Tile::RemoveWhenNotHit);
