#pragma once
// Tracking-authorisation placeholder: no such request exists on this platform.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class AppTracking : public eng::Component {
  VOSTREL_COMPONENT(AppTracking)

  static eng::Ref<AppTracking> instance;
  static AppTracking* Instance() { return instance.Get(); }

  float DelayInTracking = 9;  // read by nothing on this platform
  bool Manual = false;

  void Awake() override;
  void Start() override;
  // Does nothing on this platform.
  void ShowTracking() {}
};
