/*
 * Copies a component's stored look into the global RenderSettings and registers its fields for
 * scene data. OnEnable calls Apply, which overwrites all ten values, so the component enabled last
 * wins, and disabling it puts nothing back.
 */
#include "platform/render/SceneRenderSettings.h"

#include "platform/data/Registry.h"

namespace eng {

// This is a one-time copy: a field changed later does not reach RenderSettings until Apply runs
// again.
void SceneRenderSettings::Apply() const {
  RenderSettings::ambientLight = ambientLight;
  RenderSettings::skyZenithColor = skyZenithColor;
  RenderSettings::skyHorizonColor = skyHorizonColor;
  RenderSettings::skyGroundColor = skyGroundColor;
  RenderSettings::fog = fog;
  RenderSettings::fogMode = fogMode;
  RenderSettings::fogColor = fogColor;
  RenderSettings::fogDensity = fogDensity;
  RenderSettings::fogStartDistance = fogStartDistance;
  RenderSettings::fogEndDistance = fogEndDistance;
}

REGISTER_ENUM(FogMode, {{"Linear", FogMode::Linear},
                        {"Exponential", FogMode::Exponential},
                        {"ExponentialSquared", FogMode::ExponentialSquared}});

// Scene data knows the fields by these strings, so a member can be renamed freely but its string
// has to stay.
REGISTER_COMPONENT(SceneRenderSettings)
    .field("ambientLight", &SceneRenderSettings::ambientLight)
    .field("skyZenithColor", &SceneRenderSettings::skyZenithColor)
    .field("skyHorizonColor", &SceneRenderSettings::skyHorizonColor)
    .field("skyGroundColor", &SceneRenderSettings::skyGroundColor)
    .field("fog", &SceneRenderSettings::fog)
    .field("fogMode", &SceneRenderSettings::fogMode)
    .field("fogColor", &SceneRenderSettings::fogColor)
    .field("fogDensity", &SceneRenderSettings::fogDensity)
    .field("fogStartDistance", &SceneRenderSettings::fogStartDistance)
    .field("fogEndDistance", &SceneRenderSettings::fogEndDistance);

}  // namespace eng
