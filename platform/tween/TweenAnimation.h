#pragma once
// A tween set up in scene data: what to animate, how, and an id that Tween::Restart(id) and
// Tween::Kill(id) find it by. It plays when the component starts (autoPlay) and is kept after
// it completes (autoKill false by default), so a restart by id can always replay it.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenHandle.h"

namespace eng {

enum class TweenAnimationType {
  LocalMove,      // local position to endValue
  Move,           // world position to endValue
  LocalRotate,    // local rotation to the Euler angles endValue, the shortest way
  Scale,          // local scale to endValue
  PunchScale,     // scale punched by endValue
  PunchRotation,  // rotation punched by endValue (degrees)
  ShakeScale,     // scale shaken with strength endValue
  ShakeRotation,  // rotation shaken with strength endValue (degrees)
};

class TweenAnimation : public Component {
  VOSTREL_COMPONENT(TweenAnimation)
 public:
  std::string id;
  TweenAnimationType animationType = TweenAnimationType::Scale;
  Vector3 endValue{1, 1, 1};
  float duration = 1;
  float delay = 0;
  Ease ease = kDefaultEase;
  int loops = 1;  // -1: forever
  LoopType loopType = LoopType::Restart;
  bool isRelative = false;
  bool ignoreTimeScale = false;
  bool autoPlay = true;
  bool autoKill = false;
  int vibrato = 10;
  float elasticity = 1;
  float randomness = 90;

  void Start() override;
  void OnDestroy() override;
  // Makes the tween if there is none yet and plays it from its start.
  void Restart();
  // Stops it where it is.
  void Kill();
  TweenHandle handle() const { return handle_; }

 private:
  void Create();
  TweenHandle handle_;
};

}  // namespace eng
