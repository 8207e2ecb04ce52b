#pragma once
// A generated animation clip as a data asset: a looping motion of a transform around its rest
// pose (bob, sway, spin, pulse, hop) and the picture it shows, for UI figures and props that need life without keyframes.
#include "platform/data/Asset.h"
#include <memory>

#include "platform/render/Sprite.h"

namespace eng {

enum class AnimatorMotion { Idle, Bob, Sway, Spin, Pulse, Hop };

class AnimatorController : public Asset {
  VOSTREL_ASSET(AnimatorController)
  AnimatorMotion motion = AnimatorMotion::Idle;
  float amplitude = 10;   // pixels or units (bob, hop), degrees (sway, spin per cycle), scale (pulse)
  float frequency = 1;    // cycles per second
  std::shared_ptr<Sprite> sprite;  // shown by the object's image while this plays (none: kept)
};

}  // namespace eng
