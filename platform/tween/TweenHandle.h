#pragma once
// A handle to one tween, for setting it up right after creation and for controlling it later:
//
//   Tween::LocalMove(t, {0, 1, 0}, 0.45f).SetDelay(0.5f).SetEase(Ease::Linear).OnComplete([this] { ... });
//
// Like a Ref, a handle to a tween that has ended (completed and recycled, or killed) is inert:
// every setter does nothing and IsActive reads false.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/tween/Ease.h"

namespace eng {

class Object;

enum class LoopType {
  Restart,  // each loop starts again from the start value
  Yoyo,     // every second loop plays backwards
};

class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}

  // Seconds to wait before the tween starts; start values are read when it starts.
  TweenHandle& SetDelay(float seconds);
  // The easing curve (default Ease::OutQuad; Linear for shakes and punches).
  TweenHandle& SetEase(Ease e);
  // Called once when the tween reaches its end (after its last loop); not when killed.
  TweenHandle& OnComplete(std::function<void()> fn);
  // A name that Tween::Kill and Tween::Restart find it by.
  TweenHandle& SetId(std::string id);
  // The object Tween::Kill and Tween::IsTweening match; the tween ends quietly once it is gone.
  TweenHandle& SetTarget(const Object* target);
  // Advance on real (unscaled) time, so the tween goes on while the time scale is 0.
  TweenHandle& SetUnscaled(bool on = true);
  // Plays `loops` times (-1: forever); completion comes after the last loop.
  TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
  // The end value is an offset from the start value instead of an absolute value.
  TweenHandle& SetRelative(bool on = true);
  // false keeps the tween after it completes, so Restart can play it again (default true).
  TweenHandle& SetAutoKill(bool on);
  // Explicit start values in place of the target's current value.
  TweenHandle& From(float v);
  TweenHandle& From(Vector3 v);

  // Waiting out its delay or playing.
  bool IsActive() const;
  bool IsPlaying() const;
  // Stops the tween; with complete, jumps to the end and calls the completion callback first.
  void Kill(bool complete = false);
  // Plays again from the start (and its delay), also after it completed (see SetAutoKill).
  void Restart();

  explicit operator bool() const { return IsActive(); }
  uint32_t index() const { return index_; }
  uint32_t generation() const { return generation_; }

 private:
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace eng
