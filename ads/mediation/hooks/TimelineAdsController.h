#pragma once
// On cut-scene objects: when the cut-scene ends (its object switches off) with banner type None,
// every banner is hidden, so none that came up during the cut-scene stays over the game. A
// cut-scene asks for no banner of its own.
#include "platform/core/Component.h"

class TimelineAdsController : public eng::Component {
  VOSTREL_COMPONENT(TimelineAdsController)

  void OnDisable() override;
};
