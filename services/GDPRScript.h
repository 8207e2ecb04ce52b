#pragma once
// Consent placeholder: no consent dialog exists on this platform.
#include "platform/core/Component.h"
#include "platform/data/Registry.h"

class GDPRScript : public eng::Component {
  VOSTREL_COMPONENT(GDPRScript)
  void Start() override {}
};
