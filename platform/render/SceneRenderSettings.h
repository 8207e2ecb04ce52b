#pragma once
// Scene data's way to set RenderSettings: a component whose values are applied when it is
// enabled (so the settings arrive with their scene).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/RenderSettings.h"

namespace eng {

class SceneRenderSettings : public Component {
  VOSTREL_COMPONENT(SceneRenderSettings)

  Color ambientLight = RenderSettings::ambientLight;
  Color skyZenithColor = RenderSettings::skyZenithColor;
  Color skyHorizonColor = RenderSettings::skyHorizonColor;
  Color skyGroundColor = RenderSettings::skyGroundColor;
  bool fog = false;
  FogMode fogMode = FogMode::ExponentialSquared;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  float fogDensity = 0.01f;
  float fogStartDistance = 0;
  float fogEndDistance = 300;

  // Copies these values into RenderSettings.
  void Apply() const;
  void OnEnable() override { Apply(); }
};

}  // namespace eng
