/*
 * Defines the scene-wide ambient light, sky and fog settings as static values, with a reset to
 * their starting state.
 */
#include "platform/render/RenderSettings.h"

namespace eng {

Color RenderSettings::ambientLight{0.46f, 0.47f, 0.5f, 1};
Color RenderSettings::skyZenithColor{0.32f, 0.52f, 0.82f, 1};
Color RenderSettings::skyHorizonColor{0.78f, 0.84f, 0.9f, 1};
Color RenderSettings::skyGroundColor{0.38f, 0.36f, 0.33f, 1};
bool RenderSettings::fog = false;
FogMode RenderSettings::fogMode = FogMode::ExponentialSquared;
Color RenderSettings::fogColor{0.5f, 0.5f, 0.5f, 1};
float RenderSettings::fogDensity = 0.01f;
float RenderSettings::fogStartDistance = 0;
float RenderSettings::fogEndDistance = 300;

// Repeats the initial values above by hand, so a changed default or a new setting must be entered
// in both places, or a reset will differ from a fresh start.
void RenderSettings::Reset() {
  ambientLight = {0.46f, 0.47f, 0.5f, 1};
  skyZenithColor = {0.32f, 0.52f, 0.82f, 1};
  skyHorizonColor = {0.78f, 0.84f, 0.9f, 1};
  skyGroundColor = {0.38f, 0.36f, 0.33f, 1};
  fog = false;
  fogMode = FogMode::ExponentialSquared;
  fogColor = {0.5f, 0.5f, 0.5f, 1};
  fogDensity = 0.01f;
  fogStartDistance = 0;
  fogEndDistance = 300;
}

}  // namespace eng
