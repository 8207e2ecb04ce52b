#pragma once
// The overlay telling the player an ad is loading; the facade shows it before an interstitial.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class AdLoadingPrompt : public eng::Component {
  VOSTREL_COMPONENT(AdLoadingPrompt)

  static eng::Ref<AdLoadingPrompt> instance;
  static AdLoadingPrompt* Instance() { return instance.Get(); }

  eng::Ref<eng::GameObject> Panel;  // scene data

  void Awake() override;
  // Activates or deactivates the panel.
  void ShowPanel(bool status);
  bool shown() const;
};
