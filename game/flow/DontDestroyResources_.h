#pragma once
// Makes its object's tree persistent: it survives every later scene change.
#include "platform/core/Component.h"

class DontDestroyResources_ : public eng::Component {
  VOSTREL_COMPONENT(DontDestroyResources_)

  void Awake() override;
};
