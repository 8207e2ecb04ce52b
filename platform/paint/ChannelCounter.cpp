/*
 * Enters itself in a paintable texture's counter list and publishes the count kept there. The
 * texture's strokes adjust live_ directly; Update copies it to countA on the interval, while
 * Recount rebuilds both from the pixels.
 */
#include "platform/paint/ChannelCounter.h"
#include "platform/data/Registry.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/paint/PaintableTexture.h"

namespace eng {

int ChannelCounter::cutoff() const {
  float t = std::isfinite(threshold) ? threshold : 0.5f;
  // A threshold of 0.5 gives 127, so 128 is the first alpha byte to count; -1 lets every texel
  // count and 255 none.
  return std::clamp(static_cast<int>(std::floor(t * 255.0f)), -1, 255);
}

PaintableTexture* ChannelCounter::texture() {
  Attach();
  return attached_.Get();
}

void ChannelCounter::Attach() {
  if (attached_.Get()) return;
  PaintableTexture* t = paintableTexture.Get();
  if (!t && gameObject()) t = GetComponent<PaintableTexture>();
  if (!t) return;
  attached_ = t;
  t->counters_.push_back(this);
  Recount();
}

void ChannelCounter::Recount() {
  PaintableTexture* t = attached_.Get();
  if (!t) {
    total = 0;
    live_ = countA = 0;
    return;
  }
  total = t->total();
  live_ = static_cast<int>(t->CountAbove(cutoff()));
  countA = live_;
  sincePublish_ = 0;
}

void ChannelCounter::Awake() { Attach(); }

void ChannelCounter::OnEnable() { Attach(); }

void ChannelCounter::Update() {
  if (!attached_.Get()) return;
  sincePublish_ += Time::unscaledDeltaTime;
  // The slack lets a sum of frame times that rounding leaves a hair short still publish in this
  // frame.
  if (sincePublish_ + 1e-6f >= interval) {
    countA = live_;
    sincePublish_ = 0;
  }
}

// The texture lists counters by raw pointer, so the entry must go before the counter does.
ChannelCounter::~ChannelCounter() { Detach(); }

void ChannelCounter::Detach() {
  PaintableTexture* t = attached_.Get();
  if (!t) return;
  auto& v = t->counters_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  attached_ = Ref<PaintableTexture>();
}

REGISTER_COMPONENT(ChannelCounter)
    .field("paintableTexture", &ChannelCounter::paintableTexture)
    .field("threshold", &ChannelCounter::threshold)
    .field("interval", &ChannelCounter::interval)
    .op("Recount", &ChannelCounter::Recount);

}  // namespace eng
