#pragma once
// A larger piece of garbage, carried by hand (physics carry) and thrown or carried into the
// garbage container.
#include "game/interaction/AssignEvents.h"
#include "game/interaction/IActions.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/render/Outline.h"

class Garbage_Item : public eng::Component, public IActions, public AssignEvents {
  VOSTREL_COMPONENT(Garbage_Item)

  eng::Ref<eng::GameObject> hud;  // shown while held

  bool CanReposObject() const override { return canReposObject_; }
  void SetCanReposObject(bool v) override { canReposObject_ = v; }

  void Start() override;
  // Looked at while nothing is held: highlight, first button "PICK".
  void AssignListener() override;
  // Held: hud shown, second button "DROP".
  void PICK() override;
  // Hud hidden, thrown forward.
  void DROP() override;
  // No longer looked at: highlight off.
  void RemoveWhenNotHit();
  void AutoDrop() {}

 private:
  void PerformAction();
  bool canReposObject_ = false;
  eng::Ref<eng::Outline> outline;
};
