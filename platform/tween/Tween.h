#pragma once
// The tweening library: timed animations of transforms and of any float, advanced by the
// engine in Stage::Tween (after routines, before LateUpdate).
//
//   Tween::LocalPath(bin, points, 0.45f, PathType::CatmullRom, 10);
//   Tween::To(image, [image] { return image->fillAmount; }, [image](float v) { image->fillAmount = v; },
//             1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([this] { ... });
//
// - Every tween eases with Ease::OutQuad unless told otherwise (shakes and punches: Linear).
// - Start values are read when a tween starts (after its delay), not when it is made.
// - A tween made before the tween stage of a frame first advances in that stage; one made while
//   the tweens are advancing (in a completion callback) first advances on the next frame.
// - Scaled time by default: a tween stands still while Time::timeScale is 0, unless SetUnscaled.
// - Each tween has a target object (the transform it moves, or the owner given to To/Float). Once
//   that object is destroyed the tween ends quietly: no more changes, no completion callback.
// - The frame hook is installed on first use; an app may call Tween::Init at start-up instead.
//   Engine::Shutdown kills every tween without completing it.
// - Creating and running tweens allocates nothing once the pool has grown to the number of
//   tweens alive at once, as long as callbacks capture little (a few pointers).
#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/TweenPath.h"

namespace eng {

class Object;
class Transform;

class Tween {
 public:
  // Installs the frame hook now (otherwise done by the first tween).
  static void Init();

  // World position to `to`.
  static TweenHandle Move(Transform* t, Vector3 to, float duration);
  // Local position to `to`.
  static TweenHandle LocalMove(Transform* t, Vector3 to, float duration);
  // One axis of the local position (0 x, 1 y, 2 z); the other two are left alone.
  static TweenHandle LocalMoveX(Transform* t, float to, float duration);
  static TweenHandle LocalMoveY(Transform* t, float to, float duration);
  // World position from where it is through `points` in order, at constant speed along the
  // path; `subdivisions` samples per segment of a Catmull-Rom path.
  static TweenHandle Path(Transform* t, const std::vector<Vector3>& points, float duration,
                          PathType type = PathType::Linear, int subdivisions = 10);
  // The same in local space.
  static TweenHandle LocalPath(Transform* t, const std::vector<Vector3>& points, float duration,
                               PathType type = PathType::Linear, int subdivisions = 10);
  // World rotation to the Euler angles `euler` (degrees), the shortest way.
  static TweenHandle Rotate(Transform* t, Vector3 euler, float duration);
  // Local rotation to the Euler angles `euler` (degrees), the shortest way.
  static TweenHandle LocalRotate(Transform* t, Vector3 euler, float duration);
  // World / local rotation to `q`, the shortest way.
  static TweenHandle RotateQuaternion(Transform* t, Quaternion q, float duration);
  static TweenHandle LocalRotateQuaternion(Transform* t, Quaternion q, float duration);
  // Local scale to `to`.
  static TweenHandle Scale(Transform* t, Vector3 to, float duration);

  // Any float: reads the start with `getter` when the tween starts and writes each step with
  // `setter` (a fill amount, a group's opacity, a volume). `owner` is the target: once it is
  // destroyed the lambdas are called no more. Use SetEase(Ease::Linear) for a linear fill.
  static TweenHandle To(const Object* owner, std::function<float()> getter, std::function<void(float)> setter,
                        float to, float duration);
  // A float from `from` to `to`, handed to `onUpdate` each step; `owner` may be nullptr.
  static TweenHandle Float(const Object* owner, float from, float to, float duration,
                           std::function<void(float)> onUpdate);
  // Calls `fn` after `delay` seconds (as the completion of an empty tween).
  static TweenHandle DelayedCall(const Object* owner, float delay, std::function<void()> fn);

  // Shakes the local rotation (degrees), position or scale around where it is and returns there:
  // `vibrato` swings per second (at least two), each turned away from the last by up to
  // `randomness` degrees (0: straight back and forth); with fadeOut the swings shrink to nothing.
  static TweenHandle ShakeRotation(Transform* t, float duration, Vector3 strength, int vibrato = 10,
                                   float randomness = 90, bool fadeOut = true);
  static TweenHandle ShakeRotation(Transform* t, float duration, float strength, int vibrato = 10,
                                   float randomness = 90, bool fadeOut = true);
  static TweenHandle ShakePosition(Transform* t, float duration, Vector3 strength, int vibrato = 10,
                                   float randomness = 90, bool fadeOut = true);
  static TweenHandle ShakeScale(Transform* t, float duration, Vector3 strength, int vibrato = 10,
                                float randomness = 90, bool fadeOut = true);
  // A punch: out by `punch`, back past the start by `elasticity` (0..1) of it, and so on,
  // shrinking to rest where it began.
  static TweenHandle PunchRotation(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                                   float elasticity = 1);
  static TweenHandle PunchPosition(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                                   float elasticity = 1);
  static TweenHandle PunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                                float elasticity = 1);

  // Stops the tweens with this id / this target; with complete, each jumps to its end and calls
  // its completion first. Returns how many were stopped.
  static int Kill(std::string_view id, bool complete = false);
  static int Kill(const Object* target, bool complete = false);
  // Stops every tween, by default where it is and without completion callbacks.
  static int KillAll(bool complete = false);
  // A tween is running or waiting out its delay on this target / with this id.
  static bool IsTweening(const Object* target);
  static bool IsTweening(std::string_view id);
  // Plays every tween with this id again from its start (kept ones too, see SetAutoKill).
  static int Restart(std::string_view id);

  // Tweens running or waiting (tests and benchmarks).
  static size_t ActiveCount();
};

}  // namespace eng
