#pragma once
// The washer: looked at, the second button offers it; the press shows the fill gauge over it,
// which hands it over when full (the gauge makes the player hold the body looked at). Held, it
// rides at the camera's brush point with its washing brush switched on; dropped, it is thrown.
#include "game/interaction/AssignEvents.h"
#include "game/interaction/IActions.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/paint/PaintBrush.h"

class Filler;

class WashTool : public eng::Component, public IActions, public AssignEvents {
  VOSTREL_COMPONENT(WashTool)

  eng::Ref<Filler> filler;           // the gauge that hands the washer over
  eng::Ref<eng::PaintBrush> brush;   // the washing brush, on only while the washer is held
  eng::Ref<eng::Transform> holdPoint;  // camera-space pose while held (else the brush target)
  eng::Vector3 holdPosition{0.3f, -0.35f, 0.75f};  // camera-space place without either

  bool CanReposObject() const override { return false; }
  void SetCanReposObject(bool) override {}
  bool isHeld() const { return held_; }

  void Start() override;
  void Update() override;
  // Looked at while nothing is held: second button "PICK" shows the gauge.
  void AssignListener() override;
  // Carry pose, brush on, second button "DROP".
  void PICK() override;
  // Brush off, thrown forward.
  void DROP() override;

 private:
  void PerformAction();
  bool held_ = false;
};
