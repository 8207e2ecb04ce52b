#pragma once
// One highlighted tile place on the floor. Addressed even while a stack is held; "PLACE TILE"
// lays the place's whole group (each place counts one on its task line) and uses the stack up.
#include <vector>

#include "game/interaction/AssignEvents.h"
#include "game/interaction/IAUTO_DROP.h"
#include "game/interaction/IActions.h"
#include "game/interaction/TaskMainEnum.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Tile;

class TileTrigger : public eng::Component, public IAUTO_DROP, public IActions, public AssignEvents {
  VOSTREL_COMPONENT(TileTrigger)

  TaskMainEnum taskMainEnum = TaskMainEnum::TILES;  // the line this place reports to
  int ID = 0;                                        // matched against Tile.ID
  std::vector<eng::Ref<Tile>> tileToPlace;           // held in the data; never read
  std::vector<eng::Ref<TileTrigger>> tilesHighlighters;  // the group laid together (usually with itself)

  bool CanReposObject() const override { return canReposObject_; }
  void SetCanReposObject(bool v) override { canReposObject_ = v; }

  void Start() override;
  // Looked at: first button "PLACE TILE".
  void AssignListener() override;
  // Same as DROP.
  void PICK() override;
  // Lays the group with the stack the pickup names; without a stack, asks for one.
  void DROP() override;
  void AutoDrop() override {}
  // Lays every place of the group, in order, each reporting one count.
  void PlaceTilesInBulk();

  // True once a group holding this place was laid.
  bool laid() const { return laid_; }

 private:
  void PerformAction();
  // Collider off, laid-tile material.
  void Lay();
  bool canReposObject_ = false;
  bool laid_ = false;
};
