#pragma once
// A carryable item (furniture and the like) that belongs on a placement target.
#include "game/interaction/AssignEvents.h"
#include "game/interaction/IActions.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/render/Outline.h"

class PlaceableItems : public eng::Component, public IActions, public AssignEvents {
  VOSTREL_COMPONENT(PlaceableItems)

  eng::Ref<eng::GameObject> highlighter;  // shown while held (where the item belongs)
  eng::Ref<eng::GameObject> hud;          // shown while held

  bool CanReposObject() const override { return canReposObject_; }
  void SetCanReposObject(bool v) override { canReposObject_ = v; }

  void Start() override;
  // Looked at while nothing is held: highlight, second button "PICK Item".
  void AssignListener() override;
  // Held: highlighter and hud shown, second button "DROP Item".
  void PICK() override;
  // Highlighter and hud hidden, thrown forward.
  void DROP() override;
  // No longer looked at: highlight off.
  void RemoveWhenNotHit();

 private:
  void PerformAction();
  bool canReposObject_ = false;
  eng::Ref<eng::Outline> outline;
};
