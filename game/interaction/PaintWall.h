#pragma once
// The paint roller as a carryable tool: picked, it rides at the camera's brush point; dropped, it
// is thrown forward like anything else held.
#include "game/interaction/AssignEvents.h"
#include "game/interaction/IActions.h"
#include "platform/core/Component.h"

class PaintWall : public eng::Component, public IActions, public AssignEvents {
  VOSTREL_COMPONENT(PaintWall)

  bool isPaintBrusPicked = false;  // true while held; nothing reads it

  bool CanReposObject() const override { return canReposObject_; }
  void SetCanReposObject(bool v) override { canReposObject_ = v; }

  void Start() override;
  // Looked at while nothing is held: second button "PICK TRASH".
  void AssignListener() override;
  // Carry pose and second button "DROP TRASH".
  void PICK() override;
  // Thrown forward; the hold is released a second later.
  void DROP() override;
  // Parents the roller to the camera and moves it to the brush point in 0.45 s.
  void Tween_Paint_Brush();

 private:
  void PerformAction();
  bool canReposObject_ = false;
};
