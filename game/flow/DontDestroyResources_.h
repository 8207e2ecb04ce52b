#pragma once
// Makes its object's tree persistent: it survives every later scene change.
#include "platform/core/Component.h"
#include "platform/data/Registry.h"  // transitional: the registering .cpp includes it

class DontDestroyResources_ : public eng::Component {
  VOSTREL_COMPONENT(DontDestroyResources_)

  void Awake() override;
};
