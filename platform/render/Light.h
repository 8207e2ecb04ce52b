#pragma once
// A light source. The renderer uses the brightest enabled directional light as the sun (with its
// shadow) and up to four point lights, nearest to the camera first; ambient light comes from
// RenderSettings.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
  VOSTREL_COMPONENT(Light)

  LightType type = LightType::Directional;
  Color color = Color::white();
  float intensity = 1;
  float range = 10;  // point lights: no light beyond this distance
  LightShadows shadows = LightShadows::Soft;  // directional light only
  float shadowStrength = 1;  // 0 no darkening .. 1 full
  float shadowBias = 0.05f;  // world units along the light direction

  // The way the light shines (the object's forward axis).
  Vector3 direction() const;
  // Lights enabled in the hierarchy, in the order they were enabled.
  static const std::vector<Light*>& all();
  // The directional light the renderer uses as the sun: highest intensity, nullptr when none.
  static Light* Sun();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace eng
