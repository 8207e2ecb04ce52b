/*
 * Builds tweens and controls them in groups. Each factory asks TweenRunner for a new tween, fills
 * in its TweenData and returns a handle, through which callers can go on configuring it. Transform
 * tweens take the transform as their target, while value tweens and delayed calls take an optional
 * owner. Kill, IsTweening and Restart later find tweens again by that target or by id, walking the
 * runner's slots from index 1.
 */
#include "platform/tween/Tween.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/tween/TweenRunner.h"

namespace eng {
namespace {

// A tween of a transform: the transform is also its target.
TweenHandle OnTransform(TweenKind kind, Transform* t, float duration, const char* what) {
  // A missing transform is logged and yields an empty handle. The helpers below look the handle up
  // again and skip their setup when nothing is found, so one bad call does not stop the caller.
  if (!t || !t->HandleValid()) {
    Log::Error(std::string("tween ") + what + ": no transform");
    return {};
  }
  TweenHandle h = TweenRunner::Create(kind, duration);
  TweenData* d = TweenRunner::Get(h);
  d->transform = t;
  d->target = t;
  // Tells tweens with a target from those made without one, which searches by target must pass
  // over.
  d->hasTarget = true;
  return h;
}

TweenHandle PathTween(TweenKind kind, Transform* t, const std::vector<Vector3>& points, float duration,
                      PathType type, int subdivisions) {
  TweenHandle h = OnTransform(kind, t, duration, "path");
  if (TweenData* d = TweenRunner::Get(h)) {
    // The points are copied, so the caller's vector need not outlive the call.
    d->waypoints.assign(points.begin(), points.end());
    d->pathType = type;
    // Zero or negative subdivisions become 1.
    d->subdivisions = std::max(1, subdivisions);
  }
  return h;
}

TweenHandle RotationTween(TweenKind kind, Transform* t, Quaternion q, float duration) {
  TweenHandle h = OnTransform(kind, t, duration, "rotate");
  // Callers may pass any quaternion through the RotateQuaternion variants, so it is brought to
  // unit length here.
  if (TweenData* d = TweenRunner::Get(h)) d->endQ = q.Normalized();
  return h;
}

TweenHandle VectorTween(TweenKind kind, Transform* t, Vector3 to, float duration, const char* what) {
  TweenHandle h = OnTransform(kind, t, duration, what);
  if (TweenData* d = TweenRunner::Get(h)) d->endV = to;
  return h;
}

// The axis is an index, 0 for x and 1 for y, and the end value is a single float instead of a
// vector.
TweenHandle AxisTween(Transform* t, int axis, float to, float duration) {
  TweenHandle h = OnTransform(TweenKind::LocalAxis, t, duration, "move axis");
  if (TweenData* d = TweenRunner::Get(h)) {
    d->axis = axis;
    d->endF = to;
  }
  return h;
}

TweenHandle VibrateTween(Transform* t, VibrateProperty prop, bool punch, float duration, Vector3 amount,
                         int vibrato, float randomness, bool fadeOut, float elasticity) {
  TweenHandle h = OnTransform(TweenKind::Vibrate, t, duration, punch ? "punch" : "shake");
  if (TweenData* d = TweenRunner::Get(h)) {
    d->vibrateProperty = prop;
    d->punch = punch;
    d->endV = amount;
    d->vibrato = std::max(1, vibrato);
    d->randomness = std::fabs(randomness);
    // A punch fades out whatever the caller's flag says.
    d->fadeOut = punch || fadeOut;
    d->elasticity = Mathf::Clamp01(elasticity);
  }
  return h;
}

// A null owner is allowed; such a tween cannot be found by target, only by its id, its handle or
// KillAll.
TweenHandle Owned(TweenKind kind, const Object* owner, float duration) {
  TweenHandle h = TweenRunner::Create(kind, duration);
  TweenData* d = TweenRunner::Get(h);
  if (owner) {
    d->target = owner;
    d->hasTarget = true;
  }
  return h;
}

}  // namespace

void Tween::Init() { TweenRunner::Install(); }

TweenHandle Tween::Move(Transform* t, Vector3 to, float duration) {
  return VectorTween(TweenKind::Position, t, to, duration, "move");
}
TweenHandle Tween::LocalMove(Transform* t, Vector3 to, float duration) {
  return VectorTween(TweenKind::LocalPosition, t, to, duration, "local move");
}
TweenHandle Tween::LocalMoveX(Transform* t, float to, float duration) { return AxisTween(t, 0, to, duration); }
TweenHandle Tween::LocalMoveY(Transform* t, float to, float duration) { return AxisTween(t, 1, to, duration); }

TweenHandle Tween::Path(Transform* t, const std::vector<Vector3>& points, float duration, PathType type,
                        int subdivisions) {
  return PathTween(TweenKind::Path, t, points, duration, type, subdivisions);
}
TweenHandle Tween::LocalPath(Transform* t, const std::vector<Vector3>& points, float duration, PathType type,
                             int subdivisions) {
  return PathTween(TweenKind::LocalPath, t, points, duration, type, subdivisions);
}

TweenHandle Tween::Rotate(Transform* t, Vector3 euler, float duration) {
  // Only the end orientation is kept, not a number of turns: 370 degrees about an axis ends the
  // same as 10.
  return RotationTween(TweenKind::Rotation, t, Quaternion::Euler(euler), duration);
}
TweenHandle Tween::LocalRotate(Transform* t, Vector3 euler, float duration) {
  return RotationTween(TweenKind::LocalRotation, t, Quaternion::Euler(euler), duration);
}
TweenHandle Tween::RotateQuaternion(Transform* t, Quaternion q, float duration) {
  return RotationTween(TweenKind::Rotation, t, q, duration);
}
TweenHandle Tween::LocalRotateQuaternion(Transform* t, Quaternion q, float duration) {
  return RotationTween(TweenKind::LocalRotation, t, q, duration);
}

TweenHandle Tween::Scale(Transform* t, Vector3 to, float duration) {
  return VectorTween(TweenKind::LocalScale, t, to, duration, "scale");
}

// Sets no start value, so the getter is what supplies one. Float below does the reverse: it has no
// getter, stores its start and marks it with hasFrom.
TweenHandle Tween::To(const Object* owner, std::function<float()> getter, std::function<void(float)> setter,
                      float to, float duration) {
  TweenHandle h = Owned(TweenKind::Float, owner, duration);
  TweenData* d = TweenRunner::Get(h);
  d->getter = std::move(getter);
  d->setter = std::move(setter);
  d->endF = to;
  return h;
}

TweenHandle Tween::Float(const Object* owner, float from, float to, float duration,
                         std::function<void(float)> onUpdate) {
  TweenHandle h = Owned(TweenKind::Float, owner, duration);
  TweenData* d = TweenRunner::Get(h);
  d->setter = std::move(onUpdate);
  d->fromF = from;
  d->hasFrom = true;
  d->endF = to;
  return h;
}

TweenHandle Tween::DelayedCall(const Object* owner, float delay, std::function<void()> fn) {
  // The tween itself has no length: the wait is its delay and the function is its completion
  // callback. As an ordinary tween it can be cancelled by owner, and killing it without completing
  // drops the call.
  TweenHandle h = Owned(TweenKind::Call, owner, 0);
  h.SetDelay(delay).OnComplete(std::move(fn));
  return h;
}

TweenHandle Tween::ShakeRotation(Transform* t, float duration, Vector3 strength, int vibrato, float randomness,
                                 bool fadeOut) {
  return VibrateTween(t, VibrateProperty::LocalRotation, false, duration, strength, vibrato, randomness, fadeOut, 1);
}
TweenHandle Tween::ShakeRotation(Transform* t, float duration, float strength, int vibrato, float randomness,
                                 bool fadeOut) {
  // One strength applies to all three axes, so 5 becomes {5, 5, 5}.
  return ShakeRotation(t, duration, Vector3{strength, strength, strength}, vibrato, randomness, fadeOut);
}
TweenHandle Tween::ShakePosition(Transform* t, float duration, Vector3 strength, int vibrato, float randomness,
                                 bool fadeOut) {
  return VibrateTween(t, VibrateProperty::LocalPosition, false, duration, strength, vibrato, randomness, fadeOut, 1);
}
TweenHandle Tween::ShakeScale(Transform* t, float duration, Vector3 strength, int vibrato, float randomness,
                              bool fadeOut) {
  return VibrateTween(t, VibrateProperty::LocalScale, false, duration, strength, vibrato, randomness, fadeOut, 1);
}
TweenHandle Tween::PunchRotation(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
  return VibrateTween(t, VibrateProperty::LocalRotation, true, duration, punch, vibrato, 0, true, elasticity);
}
TweenHandle Tween::PunchPosition(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
  return VibrateTween(t, VibrateProperty::LocalPosition, true, duration, punch, vibrato, 0, true, elasticity);
}
TweenHandle Tween::PunchScale(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
  return VibrateTween(t, VibrateProperty::LocalScale, true, duration, punch, vibrato, 0, true, elasticity);
}

// [SECTION] control

namespace {
// Ends every tween that satisfies match and returns how many it ended. The two modes differ
// because completing a tween runs user code, which can change the runner's slots during the walk.
template <class Match>
int KillWhere(Match&& match, bool complete) {
  int n = 0;
  if (!complete) {
    // No user code runs and killed slots stay listed until the sweep, which waits while a
    // callback or the update is under way: mark, then sweep once.
    for (uint32_t i = 1; i < TweenRunner::count(); ++i) {
      TweenData& d = TweenRunner::At(i);
      // Killed slots can still be listed when a sweep has been held back, and counting them again
      // would inflate the result.
      if (d.state == TweenData::State::Free || d.state == TweenData::State::Killed || !match(d)) continue;
      TweenRunner::MarkKilled(i);
      ++n;
    }
    TweenRunner::Sweep();
    return n;
  }
  // Completion callbacks may make or kill tweens: pick the matches first, by handle.
  std::vector<TweenHandle> picked;
  TweenRunner::ForEach([&](uint32_t i, TweenData& d) {
    // Handles are kept instead of indices so that a tween that has since gone can be recognised
    // below.
    if (match(d)) picked.push_back(TweenRunner::HandleOf(i));
  });
  // A callback may end a tween picked for later, so each handle is looked up again just before its
  // kill. With three matches, if the first one's callback kills the third, the result is 2.
  for (TweenHandle h : picked)
    if (TweenRunner::Get(h)) {
      TweenRunner::Kill(h.index(), true);
      ++n;
    }
  return n;
}
}  // namespace

int Tween::Kill(std::string_view id, bool complete) {
  // An empty id matches nothing; otherwise it would end every tween whose id is empty.
  if (id.empty()) return 0;
  return KillWhere([&](const TweenData& d) { return d.id == id; }, complete);
}

int Tween::Kill(const Object* target, bool complete) {
  // Without this check a null argument would match tweens whose target now resolves to null.
  if (!target) return 0;
  return KillWhere([&](const TweenData& d) { return d.hasTarget && d.target.Get() == target; }, complete);
}

int Tween::KillAll(bool complete) {
  return KillWhere([](const TweenData&) { return true; }, complete);
}

bool Tween::IsTweening(const Object* target) {
  if (!target) return false;
  bool found = false;
  TweenRunner::ForEach([&](uint32_t, TweenData& d) {
    // Once a match is found the remaining visits skip the comparison, as the walk itself has no
    // early exit. A match counts only if the runner regards it as active.
    if (!found && d.hasTarget && d.target.Get() == target && TweenRunner::IsActive(d)) found = true;
  });
  return found;
}

bool Tween::IsTweening(std::string_view id) {
  bool found = false;
  TweenRunner::ForEach([&](uint32_t, TweenData& d) {
    if (!found && !id.empty() && d.id == id && TweenRunner::IsActive(d)) found = true;
  });
  return found;
}

int Tween::Restart(std::string_view id) {
  if (id.empty()) return 0;
  int n = 0;
  for (uint32_t i = 1; i < TweenRunner::count(); ++i) {
    TweenData& d = TweenRunner::At(i);
    // Free and killed slots are passed over, so a restart never brings back a tween that was
    // already killed.
    if (d.state == TweenData::State::Free || d.state == TweenData::State::Killed || d.id != id) continue;
    TweenRunner::Restart(i);
    ++n;
  }
  return n;
}

size_t Tween::ActiveCount() { return TweenRunner::ActiveCount(); }

}  // namespace eng
