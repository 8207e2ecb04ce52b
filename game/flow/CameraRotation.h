#pragma once
// Ambient turning at a constant rate about the object's own axes (degrees per second).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class CameraRotation : public eng::Component {
  VOSTREL_COMPONENT(CameraRotation)

  eng::Vector3 Speed{0, 5, 0};

  void Update() override;
};
