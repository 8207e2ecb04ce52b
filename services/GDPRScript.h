#pragma once
// Consent placeholder: no consent dialog exists on this platform.
#include "platform/core/Component.h"
#include "platform/data/Registry.h"  // transitional: the registering .cpp includes it

class GDPRScript : public eng::Component {
  VOSTREL_COMPONENT(GDPRScript)
  void Start() override {}
};
