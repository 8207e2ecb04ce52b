#pragma once
// Ambient drift: a target point moves along `PositionDirection` (units per second) and the
// object eases half of the way to it each frame.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class Floating : public eng::Component {
  VOSTREL_COMPONENT(Floating)

  eng::Vector3 PositionMult;
  eng::Vector3 PositionDirection;
  eng::Vector3 positionTemp;

  void Start() override;
  void Update() override;
};
