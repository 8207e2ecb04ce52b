/*
 * Moves a transform around a stored rest pose, with the motion chosen by the controller asset.
 * Each update adds scaled game time to the phase and then rebuilds the pose from rest and phase
 * alone, so errors do not add up from frame to frame. The rest pose is taken once, by whichever of
 * Start, SetController or Update runs first, and before any pose is written.
 */
#include "platform/timeline/Animator.h"
#include "platform/data/Registry.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"

namespace eng {

namespace {
constexpr float kTwoPi = 6.28318530718f;
}

void Animator::TakeRest() {
  // A second take would capture an already displaced pose and shift the centre of the motion.
  if (rested_) return;
  Transform* t = transform();
  restPos_ = t->localPosition();
  restRot_ = t->localRotation();
  restScale_ = t->localScale();
  rested_ = true;
}

void Animator::Start() { TakeRest(); }

void Animator::SetController(std::shared_ptr<AnimatorController> c) {
  TakeRest();
  runtimeAnimatorController = std::move(c);
  phase_ = 0;
  if (runtimeAnimatorController && runtimeAnimatorController->sprite)
    if (Image* img = GetComponent<Image>()) img->SetSprite(runtimeAnimatorController->sprite);
  // Posing at once also returns the object to rest when the new controller is null, because Update
  // then exits early.
  Pose();
}

void Animator::Update() {
  if (!runtimeAnimatorController) return;
  TakeRest();
  phase_ += Time::deltaTime * speed;
  Pose();
}

void Animator::Pose() {
  Transform* t = transform();
  // Resetting all three parts first clears what a previous motion left, such as a scale from Pulse
  // when Bob follows it.
  t->SetLocalPosition(restPos_);
  t->SetLocalRotation(restRot_);
  t->SetLocalScale(restScale_);
  const AnimatorController* c = runtimeAnimatorController.get();
  if (!c) return;
  float w = kTwoPi * c->frequency * phase_;
  switch (c->motion) {
    case AnimatorMotion::Idle:
      break;
    case AnimatorMotion::Bob:
      t->SetLocalPosition(restPos_ + Vector3{0, c->amplitude * std::sin(w), 0});
      break;
    case AnimatorMotion::Hop:
      // The absolute value folds the lower half of the wave up, so one cycle holds two hops.
      t->SetLocalPosition(restPos_ + Vector3{0, c->amplitude * std::fabs(std::sin(w)), 0});
      break;
    case AnimatorMotion::Sway:
      t->SetLocalRotation(restRot_ * Quaternion::Euler(0, 0, c->amplitude * std::sin(w)));
      break;
    case AnimatorMotion::Spin:
      // Amplitude plays no part here: frequency 0.5 after 1 second gives -180 degrees.
      t->SetLocalRotation(restRot_ * Quaternion::Euler(0, 0, -360.f * c->frequency * phase_));
      break;
    case AnimatorMotion::Pulse: {
      // With amplitude 0.2 the factor swings between 1 and 1.2, and is 1.1 at phase 0.
      float s = 1 + c->amplitude * 0.5f * (1 + std::sin(w));
      t->SetLocalScale(restScale_ * s);
      break;
    }
  }
}

REGISTER_ENUM(AnimatorMotion, {{"Idle", AnimatorMotion::Idle},
                               {"Bob", AnimatorMotion::Bob},
                               {"Sway", AnimatorMotion::Sway},
                               {"Spin", AnimatorMotion::Spin},
                               {"Pulse", AnimatorMotion::Pulse},
                               {"Hop", AnimatorMotion::Hop}});

REGISTER_ASSET(AnimatorController)
    .field("motion", &AnimatorController::motion)
    .field("amplitude", &AnimatorController::amplitude)
    .field("frequency", &AnimatorController::frequency)
    .field("sprite", &AnimatorController::sprite);

REGISTER_COMPONENT(Animator)
    .field("runtimeAnimatorController", &Animator::runtimeAnimatorController)
    .field("speed", &Animator::speed);

}  // namespace eng
