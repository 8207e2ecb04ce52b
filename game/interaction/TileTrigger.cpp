/*
 * Lays a group of tile places at one press and spends the carried stack. DROP takes the stack from
 * PhysicsPickup, lays the group listed on the pressed place, then deactivates the stack and clears
 * the pickup's references. Each laid place reports to TaskManager on its own, so a group of four
 * places of one kind adds four to a count line.
 */
#include "game/interaction/TileTrigger.h"

#include "platform/data/Registry.h"

#include "game/flow/GameManager.h"
#include "game/flow/UIManager.h"
#include "game/interaction/ActionBtn.h"
#include "game/interaction/PhysicsPickup.h"
#include "game/interaction/TaskManager.h"
#include "game/interaction/Tile.h"
#include "game/interaction/TileManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

namespace {

// The stack the pickup names: the held one, or the one last looked at.
Tile* StackOf(PhysicsPickup* pp) {
  eng::Rigidbody* body = pp ? pp->curBody.Get() : nullptr;
  // A body without a Tile component counts as no stack, so DROP then shows the prompt.
  return body ? body->GetComponent<Tile>() : nullptr;
}

}  // namespace

void TileTrigger::Start() { SetCanReposObject(false); }

void TileTrigger::AssignListener() {
  ActionBtn::WireIn(ActionBtn::Slot::Item, "PLACE TILE", this, &TileTrigger::PerformAction);
}

void TileTrigger::PerformAction() { DROP(); }

void TileTrigger::PICK() { DROP(); }

void TileTrigger::DROP() {
  PhysicsPickup* pp = PhysicsPickup::Current();
  Tile* stack = StackOf(pp);
  if (!stack) {
    // Laying needs a stack; without one the place stays as it is and nothing is counted.
    if (UIManager* ui = UIManager::Instance()) ui->ShowPrompt("Pick Tile First");
    return;
  }
  // The pickup cannot be null here: StackOf found a stack, which takes both a pickup and a body.
  eng::Rigidbody* body = pp->curBody.Get();
  body->isKinematic = true;
  ActionBtn::HideIn(ActionBtn::Slot::Item, true);
  // Must run before curBody is cleared below, because it looks the stack up again to hide its hud.
  PlaceTilesInBulk();
  eng::GameObject* used = body->gameObject();
  used->layer = 0;
  used->SetActive(false);
  // Cleared so that the pickup stops naming the spent stack and a later DROP asks for a new one.
  pp->curBody = nullptr;
  pp->curObject = nullptr;
  if (GameManager* gm = GameManager::Instance()) gm->isPicked = false;
}

void TileTrigger::Lay() {
  laid_ = true;
  if (eng::Collider* c = GetComponent<eng::Collider>()) c->SetEnabled(false);
  TileManager* tm = TileManager::Instance();
  if (eng::MeshRenderer* r = GetComponent<eng::MeshRenderer>())
    if (tm && tm->originalMaterial) r->SetMaterial(tm->originalMaterial);
}

// Does not require a stack: called directly, it still lays and reports the group, and only the hud
// step is skipped. Empty references in the group are passed over and report nothing.
void TileTrigger::PlaceTilesInBulk() {
  for (auto& ref : tilesHighlighters) {
    TileTrigger* h = ref.Get();
    if (!h) continue;
    h->Lay();
    if (TaskManager* tm = TaskManager::Instance()) tm->UpdateTaskList(h->taskMainEnum, 0);
  }
  if (Tile* stack = StackOf(PhysicsPickup::Current()))
    if (eng::GameObject* hud = stack->hud.Get()) hud->SetActive(false);
}

REGISTER_COMPONENT(TileTrigger)
    .field("taskMainEnum", &TileTrigger::taskMainEnum)
    .field("ID", &TileTrigger::ID)
    .field("tileToPlace", &TileTrigger::tileToPlace)
    .field("tilesHighlighters", &TileTrigger::tilesHighlighters)
    .op("AssignListener", &TileTrigger::AssignListener)
    .op("PICK", &TileTrigger::PICK)
    .op("DROP", &TileTrigger::DROP)
    .op("AutoDrop", &TileTrigger::AutoDrop)
    .op("PlaceTilesInBulk", &TileTrigger::PlaceTilesInBulk);
