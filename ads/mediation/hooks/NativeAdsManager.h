#pragma once
// On the persistent ads object: after a native host panel closed, hides once each an in-house
// smart banner or native panel that still comes up within 5 s (a show routine already running).
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

class NativeAdsManager : public eng::Component {
  VOSTREL_COMPONENT(NativeAdsManager)

  static eng::Ref<NativeAdsManager> instance;
  static NativeAdsManager* Instance() { return instance.Get(); }

  bool CheckBanner = false;
  bool CheckNative = false;

  void Awake() override;
  void Update() override;
  // Clears both watches 5 s of real time from now (a pending clear starts over).
  void Reset();

  static constexpr float kWatchSeconds = 5.0f;

 private:
  eng::Routine ClearAfter();
  eng::RoutineHandle co;
};
