#pragma once
// Marks the ads test panel's menu entry. The entry is for developer builds only: in a player's
// run it hides itself when it wakes.
#include "platform/core/Component.h"

class VelaAdsMenuItem : public eng::Component {
  VOSTREL_COMPONENT(VelaAdsMenuItem)

  void Awake() override;
};
