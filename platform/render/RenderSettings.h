#pragma once
// Scene-wide look: ambient light, sky colours and fog. One set for the whole run; a scene's
// SceneRenderSettings component replaces it when the scene loads.
#include "platform/core/Math.h"

namespace eng {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
  static Color ambientLight;     // added to every lit surface
  static Color skyZenithColor;   // sky clear: colour straight up
  static Color skyHorizonColor;  // sky clear: colour at the horizon
  static Color skyGroundColor;   // sky clear: colour below the horizon
  static bool fog;
  static FogMode fogMode;
  static Color fogColor;
  static float fogDensity;        // exponential modes
  static float fogStartDistance;  // linear mode
  static float fogEndDistance;
  // Back to the defaults (tests, scene changes without settings).
  static void Reset();
};

}  // namespace eng
