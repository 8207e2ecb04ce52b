#pragma once
// Consent placeholder: no consent dialog exists on this platform.
#include "platform/core/Component.h"

class GDPRScript : public eng::Component {
  VOSTREL_COMPONENT(GDPRScript)
  void Start() override {}
};
