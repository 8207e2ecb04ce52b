#pragma once
// Internal to the tween library: the pool of tweens and the per-frame update behind Tween and
// TweenHandle. Slots live in fixed-size chunks, so a slot never moves while one of its callbacks
// runs, and a slot's buffers (id, path points, shake points) keep their capacity when reused:
// a steady state of tweens allocates nothing per frame.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/TweenPath.h"

namespace eng {

enum class TweenKind : uint8_t {
  Position, LocalPosition, LocalAxis, Path, LocalPath, Rotation, LocalRotation, LocalScale, Float, Call,
  Vibrate,
};
enum class VibrateProperty : uint8_t { LocalPosition, LocalRotation, LocalScale };

struct TweenData {
  enum class State : uint8_t { Free, Waiting, Playing, Finished, Killed };
  uint32_t generation = 1;
  State state = State::Free;
  TweenKind kind = TweenKind::Float;
  bool hasTarget = false;
  bool started = false;  // start values read
  bool unscaled = false;
  bool relative = false;
  bool autoKill = true;
  bool hasFrom = false;
  LoopType loopType = LoopType::Restart;
  Ease ease = kDefaultEase;
  int loops = 1;
  int axis = 0;
  uint64_t bornPass = 0;
  float duration = 0, delay = 0, waited = 0, elapsed = 0;

  Ref<Object> target;
  Ref<Transform> transform;
  std::string id;

  Vector3 startV, endV, fromV;
  Quaternion startQ, endQ;
  float startF = 0, endF = 0, fromF = 0;
  std::function<float()> getter;
  std::function<void(float)> setter;
  std::function<void()> onComplete;

  // Paths: the points as given, then the sampled path from the start value.
  std::vector<Vector3> waypoints;
  PathType pathType = PathType::Linear;
  int subdivisions = 10;
  TweenPath path;

  // Shakes and punches: offsets at equal steps of time, from zero back to zero.
  VibrateProperty vibrateProperty = VibrateProperty::LocalRotation;
  bool punch = false;
  bool fadeOut = true;
  int vibrato = 10;
  float randomness = 90;
  float elasticity = 1;
  std::vector<Vector3> knots;
};

class TweenRunner {
 public:
  // A fresh slot of `kind`, active from the next tween stage. Installs the frame hook on first use.
  static TweenHandle Create(TweenKind kind, float duration);
  // The slot behind a live handle (waiting, playing or kept after completion); nullptr otherwise.
  static TweenData* Get(TweenHandle h);
  static TweenHandle HandleOf(uint32_t index);

  static void Install();
  static void Update();  // the Stage::Tween hook
  static void Kill(uint32_t index, bool complete);
  // Ends a tween without completing it; its slot is released by the next Sweep.
  static void MarkKilled(uint32_t index);
  static void Restart(uint32_t index);
  static bool IsActive(const TweenData& d);
  // Visits every live slot in the order the tweens were made; `f` must not make or kill tweens.
  template <class F>
  static void ForEach(F&& f) {
    for (uint32_t i : Order())
      if (TweenData& d = At(i); d.state != TweenData::State::Free && d.state != TweenData::State::Killed) f(i, d);
  }
  static const std::vector<uint32_t>& Order();
  static void KillAllNow();  // engine shutdown: drops everything without callbacks
  static size_t ActiveCount();
  static size_t Capacity();

  static uint32_t count();
  static TweenData& At(uint32_t index);
  // Releases killed slots unless a callback or the update is under way (then it waits).
  static void Sweep();
};

}  // namespace eng
