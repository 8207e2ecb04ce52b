#pragma once
// Plays an AnimatorController on its object each frame, on game time scaled by `speed`.
// Changing the controller starts its motion from the rest pose taken when the animator started.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/timeline/AnimatorController.h"

namespace eng {

class Animator : public Component {
  VOSTREL_COMPONENT(Animator)

  std::shared_ptr<AnimatorController> runtimeAnimatorController;
  float speed = 1;

  void SetController(std::shared_ptr<AnimatorController> c);
  // Seconds of motion played so far (scaled by speed).
  float phase() const { return phase_; }

  void Start() override;
  void Update() override;

 private:
  void TakeRest();
  void Pose();
  bool rested_ = false;
  float phase_ = 0;
  Vector3 restPos_;
  Quaternion restRot_;
  Vector3 restScale_{1, 1, 1};
};

}  // namespace eng
