#pragma once
// A post-processing volume: the look it stands for is blended in by `weight` (0 none, 1 full).
// Cut-scenes fade the gameplay volume out and back in. The look is a colour grade (exposure,
// colour filter, contrast, saturation); the renderer applies it in the surface and sky shaders'
// final colour, so it costs no full-screen pass. Only global volumes take part (there are no
// local shapes); several blend in order of `priority`, lowest first, each by its weight.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

// An affine colour transform: out = m * in + offset (m column-major, rgb).
struct ColorGrade {
  float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float offset[3] = {0, 0, 0};
  Color Apply(Color c) const;  // alpha unchanged, no clamping
};

class Volume : public Component {
  VOSTREL_COMPONENT(Volume)
  float weight = 1;   // 0..1
  float priority = 0;
  bool isGlobal = true;
  // The look at full weight.
  float postExposure = 0;            // stops, -10..10
  Color colorFilter = Color::white();  // multiplies the colour
  float contrast = 0;                // -100..100 around mid grey
  float saturation = 0;              // -100 (grey) .. 100

  // The grade of every enabled global volume, blended (identity when there is none).
  static ColorGrade Blended();
  static const std::vector<Volume*>& all();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace eng
