#include "game/interaction/TileManager.h"

#include "platform/data/Registry.h"

#include "game/interaction/Tile.h"
#include "game/interaction/TileTrigger.h"

eng::Ref<TileManager> TileManager::instance;

void TileManager::Awake() { instance = this; }

void TileManager::ActivatePickedTileHighlighter(Tile* currentTile) {
  if (!currentTile) return;
  // The place is looked up and nothing more: which places a stack lays is the group of the place
  // the player chooses, not the stack's ID.
  for (size_t i = 0; i < tileHighlighters.size(); ++i) {
    TileTrigger* h = tileHighlighters[i].Get();
    if (h && h->ID == currentTile->ID) break;
  }
}

int TileManager::LaidCount() const {
  int n = 0;
  for (const auto& r : tileHighlighters)
    if (const TileTrigger* h = r.Get()) n += h->laid() ? 1 : 0;
  return n;
}

REGISTER_COMPONENT(TileManager)
    .field("tiles", &TileManager::tiles)
    .field("tileHighlighters", &TileManager::tileHighlighters)
    .field("originalMaterial", &TileManager::originalMaterial)
    .op("ActivatePickedTileHighlighter", &TileManager::ActivatePickedTileHighlighter)
    .op("Deactivate_Tiles", &TileManager::Deactivate_Tiles);
