#pragma once
// Easing curves: map the linear progress of a tween (0..1) to the progress of its value.
// The default of every tween is Ease::OutQuad, as in the common tweening libraries; Back and
// Elastic curves overshoot (the value leaves 0..1 on the way).
#include <string_view>

namespace eng {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for linear progress t in [0, 1]; exact 0 at 0 and 1 at 1 for every curve.
float EaseValue(Ease e, float t);
// The curve's name as scene data spells it ("OutQuad"), and back; false for an unknown name.
const char* EaseName(Ease e);
bool EaseFromName(std::string_view name, Ease& out);

}  // namespace eng
