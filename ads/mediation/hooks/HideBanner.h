#pragma once
// On a panel during which no banner may show: hides every banner when shown, and again every
// 0.5 s of real time for 5 s (a banner whose load was already under way), then asks the facade
// for a banner when the panel closes. Failures of the calls are swallowed.
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class HideBanner : public eng::Component {
  VOSTREL_COMPONENT(HideBanner)

  void OnEnable() override;
  void OnDisable() override;

  bool repeating() const;

 private:
  eng::RoutineHandle m_Coroutine;
};
