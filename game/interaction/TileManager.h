#pragma once
// The tiling level's registry of tile stacks and places, and the material a laid place gets.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Material.h"

class Tile;
class TileTrigger;

class TileManager : public eng::Component {
  VOSTREL_COMPONENT(TileManager)

  // The current scene's tile manager (empty when none is alive).
  static TileManager* Instance() { return instance.Get(); }

  std::vector<eng::Ref<Tile>> tiles;                   // held in the data; never read
  std::vector<eng::Ref<TileTrigger>> tileHighlighters;  // every place of the level
  std::shared_ptr<eng::Material> originalMaterial;     // the laid-tile material

  void Awake() override;

  // A stack was picked: finds the first place of its ID and leaves it as it is.
  void ActivatePickedTileHighlighter(Tile* currentTile);
  // Kept for scene bindings; does nothing.
  void Deactivate_Tiles() {}

  // Places whose group has been laid (for tools and tests).
  int LaidCount() const;

 private:
  static eng::Ref<TileManager> instance;
};
