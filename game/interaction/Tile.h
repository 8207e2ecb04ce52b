#pragma once
// A tile stack: carried by hand (physics carry) to a highlighted tile place, where one press lays
// that place's whole group and uses the stack up.
#include "game/interaction/AssignEvents.h"
#include "game/interaction/IActions.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Tile : public eng::Component, public IActions, public AssignEvents {
  VOSTREL_COMPONENT(Tile)

  int ID = 0;                                   // matched against TileTrigger.ID
  eng::Ref<eng::GameObject> hud;               // shown while the stack is held
  eng::Ref<eng::GameObject> patchToHighlight;  // shown while the stack is held

  bool CanReposObject() const override { return canReposObject_; }
  void SetCanReposObject(bool v) override { canReposObject_ = v; }

  void Start() override;
  // Looked at while nothing is held: second button "PICK Tile".
  void AssignListener() override;
  // Held: patch and hud shown, second button "DROP Tile".
  void PICK() override;
  // Patch and hud hidden, thrown forward.
  void DROP() override;
  // No-hit callback; a stack has no highlight to take back.
  void RemoveWhenNotHit() {}

 private:
  void PerformAction();
  bool canReposObject_ = false;
};
