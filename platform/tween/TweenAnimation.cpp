/*
 * Turns a component's settings into one tween and holds the handle to it. Start builds the tween
 * if autoPlay is set; Create kills whatever the handle held, picks the factory for the animation
 * type and then applies the settings, so the component drives at most one live tween. Restart
 * replays that tween and builds a new one only when none can be replayed. The registrations at the
 * end run during static initialization and tie text names to the enums, fields and operations.
 */
#include "platform/tween/TweenAnimation.h"

#include "platform/data/Registry.h"

#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

namespace eng {

void TweenAnimation::Start() {
  if (autoPlay) Create();
}

void TweenAnimation::OnDestroy() { handle_.Kill(); }

void TweenAnimation::Create() {
  // A tween kept after completion would otherwise stay in the pool, and its id would still match
  // Tween::Restart(id) beside the new one.
  handle_.Kill();
  Transform* t = transform();
  switch (animationType) {
    case TweenAnimationType::LocalMove: handle_ = Tween::LocalMove(t, endValue, duration); break;
    case TweenAnimationType::Move: handle_ = Tween::Move(t, endValue, duration); break;
    case TweenAnimationType::LocalRotate: handle_ = Tween::LocalRotate(t, endValue, duration); break;
    case TweenAnimationType::Scale: handle_ = Tween::Scale(t, endValue, duration); break;
    case TweenAnimationType::PunchScale:
      handle_ = Tween::PunchScale(t, endValue, duration, vibrato, elasticity);
      break;
    case TweenAnimationType::PunchRotation:
      handle_ = Tween::PunchRotation(t, endValue, duration, vibrato, elasticity);
      break;
    case TweenAnimationType::ShakeScale:
      handle_ = Tween::ShakeScale(t, duration, endValue, vibrato, randomness);
      break;
    case TweenAnimationType::ShakeRotation:
      handle_ = Tween::ShakeRotation(t, duration, endValue, vibrato, randomness);
      break;
  }
  // Relies on the enum order: PunchScale and everything after it are punches or shakes. Those keep
  // their linear ease and skip isRelative, since endValue is a strength there, not a destination.
  // A new plain type belongs before PunchScale.
  bool vibrates = animationType >= TweenAnimationType::PunchScale;
  handle_.SetDelay(delay).SetLoops(loops, loopType).SetUnscaled(ignoreTimeScale).SetAutoKill(autoKill).SetId(id);
  if (!vibrates) handle_.SetEase(ease).SetRelative(isRelative);
}

void TweenAnimation::Restart() {
  // A replay reuses the tween's settings and any start values already read; fields changed since
  // then count only once Create runs again, for instance after Kill.
  handle_.Restart();  // a running or kept tween plays again from its start
  if (!handle_.IsActive()) Create();  // none yet, or it was killed
}

void TweenAnimation::Kill() { handle_.Kill(); }

REGISTER_ENUM(TweenAnimationType, {{"LocalMove", TweenAnimationType::LocalMove},
                                   {"Move", TweenAnimationType::Move},
                                   {"LocalRotate", TweenAnimationType::LocalRotate},
                                   {"Scale", TweenAnimationType::Scale},
                                   {"PunchScale", TweenAnimationType::PunchScale},
                                   {"PunchRotation", TweenAnimationType::PunchRotation},
                                   {"ShakeScale", TweenAnimationType::ShakeScale},
                                   {"ShakeRotation", TweenAnimationType::ShakeRotation}});
REGISTER_ENUM(LoopType, {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}});
REGISTER_ENUM(PathType, {{"Linear", PathType::Linear}, {"CatmullRom", PathType::CatmullRom}});

namespace {
// Every ease by its own name, from the one table in Ease.cpp.
[[maybe_unused]] const bool kEaseRegistered = [] {
  data::EnumInfo info;
  info.name = "Ease";
  // Needs the eases numbered without gaps and InOutBounce last; one placed after it would get no
  // name here.
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i)
    info.values.emplace_back(EaseName(static_cast<Ease>(i)), i);
  data::Registry::AddEnum(typeid(Ease), std::move(info));
  return true;
}();
}  // namespace

REGISTER_COMPONENT(TweenAnimation)
    .field("id", &TweenAnimation::id)
    .field("animationType", &TweenAnimation::animationType)
    .field("endValue", &TweenAnimation::endValue)
    .field("duration", &TweenAnimation::duration)
    .field("delay", &TweenAnimation::delay)
    .field("ease", &TweenAnimation::ease)
    .field("loops", &TweenAnimation::loops)
    .field("loopType", &TweenAnimation::loopType)
    .field("isRelative", &TweenAnimation::isRelative)
    .field("ignoreTimeScale", &TweenAnimation::ignoreTimeScale)
    .field("autoPlay", &TweenAnimation::autoPlay)
    .field("autoKill", &TweenAnimation::autoKill)
    .field("vibrato", &TweenAnimation::vibrato)
    .field("elasticity", &TweenAnimation::elasticity)
    .field("randomness", &TweenAnimation::randomness)
    .op("Restart", &TweenAnimation::Restart)
    .op("Kill", &TweenAnimation::Kill);

}  // namespace eng
