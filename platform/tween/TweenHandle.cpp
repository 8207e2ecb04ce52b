/*
 * Edits and controls pooled tweens through an index and a generation. Each call first asks
 * TweenRunner::Get for the slot and does nothing, or answers false, when the tween has been killed
 * or recycled. Setters write straight into the slot and return the handle for chaining.
 */
#include "platform/tween/TweenHandle.h"

#include <cmath>

#include "platform/tween/TweenRunner.h"

namespace eng {

TweenHandle& TweenHandle::SetDelay(float seconds) {
  // An infinite delay would never run out, so non-finite and negative values become 0.
  if (TweenData* d = TweenRunner::Get(*this)) d->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
  return *this;
}

TweenHandle& TweenHandle::SetEase(Ease e) {
  if (TweenData* d = TweenRunner::Get(*this)) d->ease = e;
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (TweenData* d = TweenRunner::Get(*this)) d->onComplete = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::SetId(std::string id) {
  if (TweenData* d = TweenRunner::Get(*this)) d->id = std::move(id);
  return *this;
}

TweenHandle& TweenHandle::SetTarget(const Object* target) {
  if (TweenData* d = TweenRunner::Get(*this)) {
    d->target = target;
    // Tells a tween that never had a target from one whose target was destroyed; only the latter
    // ends.
    d->hasTarget = target != nullptr;
  }
  return *this;
}

TweenHandle& TweenHandle::SetUnscaled(bool on) {
  if (TweenData* d = TweenRunner::Get(*this)) d->unscaled = on;
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
  if (TweenData* d = TweenRunner::Get(*this)) {
    // 0 becomes 1 and -5 becomes -1.
    d->loops = loops < 0 ? -1 : std::max(1, loops);
    d->loopType = type;
  }
  return *this;
}

TweenHandle& TweenHandle::SetRelative(bool on) {
  // Starting folds the offset into the end value, so a later change is ignored.
  if (TweenData* d = TweenRunner::Get(*this))
    if (!d->started) d->relative = on;
  return *this;
}

TweenHandle& TweenHandle::SetAutoKill(bool on) {
  if (TweenData* d = TweenRunner::Get(*this)) d->autoKill = on;
  return *this;
}

TweenHandle& TweenHandle::From(float v) {
  if (TweenData* d = TweenRunner::Get(*this)) {
    d->fromF = v;
    d->hasFrom = true;
  }
  return *this;
}

TweenHandle& TweenHandle::From(Vector3 v) {
  if (TweenData* d = TweenRunner::Get(*this)) {
    d->fromV = v;
    d->hasFrom = true;
  }
  return *this;
}

bool TweenHandle::IsActive() const {
  const TweenData* d = TweenRunner::Get(*this);
  return d && TweenRunner::IsActive(*d);
}

bool TweenHandle::IsPlaying() const {
  const TweenData* d = TweenRunner::Get(*this);
  return d && TweenRunner::IsActive(*d) && d->state == TweenData::State::Playing;
}

void TweenHandle::Kill(bool complete) {
  // Slots are reused, so the index alone could stop a different tween; Get checks the generation
  // first.
  if (TweenRunner::Get(*this)) TweenRunner::Kill(index_, complete);
}

void TweenHandle::Restart() {
  if (TweenRunner::Get(*this)) TweenRunner::Restart(index_);
}

}  // namespace eng
