#pragma once
// Counts the texels of a paintable texture whose alpha passes a threshold (channel A). The
// texture keeps the live count exact as strokes change texels; the counter publishes it in
// `countA` every `interval` seconds while enabled, the schedule coverage code reads it on.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace eng {

class PaintableTexture;

class ChannelCounter : public Component {
  VOSTREL_COMPONENT(ChannelCounter)

  Ref<PaintableTexture> paintableTexture;  // empty: the one on this object
  float threshold = 0.5f;  // alpha 0..1; a texel counts when its alpha is above it
  float interval = 0.05f;  // seconds (unscaled) between publications; 0: every frame

  int total = 0;   // texels monitored (the texture's width x height)
  int countA = 0;  // texels whose alpha passes the threshold, as last published

  // Counts every texel again from the pixels and publishes the result at once (loading, tests).
  void Recount();
  // The exact count right now, without waiting for the next publication.
  int liveCountA() const { return live_; }
  // The alpha byte a texel must exceed to count.
  int cutoff() const;
  // The texture watched (found on first use).
  PaintableTexture* texture();

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  ~ChannelCounter() override;

 private:
  friend class PaintableTexture;
  void Attach();
  int live_ = 0;
  float sincePublish_ = 0;
  void Detach();
  Ref<PaintableTexture> attached_;
};

}  // namespace eng
