#pragma once
// Starts the Java side's ANR supervisor once, for the life of the process.
#include "platform/core/Component.h"

class PreemptANRs : public eng::Component {
  VOSTREL_COMPONENT(PreemptANRs)

  void Start() override;
  // For a diagnostic button: asks the supervisor to start again.
  void OnTestButtonClicked();
};
