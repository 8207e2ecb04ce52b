#pragma once
// A paintable mask over one material slot of the object's renderer: CPU pixels (RGBA8) drawn over
// the material by their alpha, changed by brush strokes and uploaded by their changed rectangle
// only. The material slot gets a private copy carrying the mask, so a renderer given another
// material later (a finished surface) no longer shows it.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace eng {

class ChannelCounter;

enum class PaintBlendMode { Paint, Erase };

// One stroke: a round brush dragged from `from` to `to` (texture coordinates). `radius` is the
// brush radius as a share of the texture along u and v (an ellipse when the texture is stretched).
struct PaintStroke {
  Vector2 from, to;
  Vector2 radius;
  float hardness = 1;   // 0..1: share of the radius painted at full strength, then a soft edge
  float opacity = 1;    // 0..1: strength at the centre
  Color color = Color::white();
  PaintBlendMode mode = PaintBlendMode::Paint;
};

class PaintableTexture : public Component {
  VOSTREL_COMPONENT(PaintableTexture)

  int width = 256;    // mask size in texels, 1..4096
  int height = 256;
  Color fillColor{1, 1, 1, 0};          // the mask's starting colour (alpha 1: all covered)
  std::shared_ptr<Texture> texture;     // a starting image instead, scaled to width x height
  int materialSlot = 0;                 // renderer material slot the mask is drawn over
  int group = 0;                        // brushes paint only textures of their own group

  // The mask (made on first use from fillColor or texture).
  Texture* mask();
  int total() { return mask() ? width_ * height_ : 0; }
  // Paints one stroke now; returns the texels it changed. Counters are updated for exactly those.
  int Stroke(const PaintStroke& s);
  // Texels whose alpha is above `cut` (0..255), read from every pixel.
  long long CountAbove(int cut);
  // Fills the whole mask with one colour (a reset) and recounts.
  void Clear(Color c);

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  friend class ChannelCounter;
  void Build();
  void AttachToRenderer();
  std::shared_ptr<Texture> mask_;
  int width_ = 0, height_ = 0;
  std::vector<ChannelCounter*> counters_;
  bool attached_ = false;
};

}  // namespace eng
