#pragma once
// A placement target: its pose is where the item goes. Addressed even while an item is held;
// "PLACE ITEM" snaps the body the pickup names onto it, counts one and removes the target.
#include "game/interaction/AssignEvents.h"
#include "game/interaction/IAUTO_DROP.h"
#include "game/interaction/IActions.h"
#include "game/interaction/TaskMainEnum.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class PlaceableItemTrigger : public eng::Component, public IAUTO_DROP, public IActions, public AssignEvents {
  VOSTREL_COMPONENT(PlaceableItemTrigger)

  TaskMainEnum taskMainEnum = TaskMainEnum::PLACEMENT;  // the line this target reports to

  bool CanReposObject() const override { return canReposObject_; }
  void SetCanReposObject(bool v) override { canReposObject_ = v; }

  void Start() override;
  // Looked at: first button "PLACE ITEM".
  void AssignListener() override;
  // Same as DROP.
  void PICK() override;
  // Places the held body, or the one last looked at; without any body, asks for an item.
  void DROP() override;
  void AutoDrop() override {}

 private:
  void PerformAction();
  bool canReposObject_ = false;
};
