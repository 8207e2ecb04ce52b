#pragma once
// On a panel that hosts the in-house native ad: while the panel is shown the scene wants the
// native panel (and, with banner type None, an in-house smart banner beside it).
#include "platform/core/Component.h"

class NativeAdsController : public eng::Component {
  VOSTREL_COMPONENT(NativeAdsController)

  void OnEnable() override;
  void OnDisable() override;
};
