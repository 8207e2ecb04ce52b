#pragma once
// A sprite (or a plain colour when it has none) drawn in a rectangle: whole, nine-sliced, tiled
// or filled part-way (a progress bar or ring: horizontal, vertical or radial fill).
#include <memory>

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ICanvasRaycastFilter.h"

namespace eng {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic, public ICanvasRaycastFilter {
  VOSTREL_COMPONENT(Image)

  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  float fillAmount = 1;    // 0..1; read clamped
  bool fillClockwise = true;
  int fillOrigin = 0;      // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right, 2 top, 3 left
  bool fillCenter = true;  // sliced: draw the middle
  bool preserveAspect = false;
  // Pointers over texels with alpha below this miss (0: the whole rectangle hits).
  float alphaHitTestMinimumThreshold = 0;

  void SetSprite(std::shared_ptr<Sprite> s);
  void SetFillAmount(float v);
  float fillAmountClamped() const;
  // Sprite size in canvas units, with the anchors collapsed so the size is absolute.
  void SetNativeSize() override;
  Texture* mainTexture() const override { return sprite ? sprite->texture() : nullptr; }
  bool IsRaycastLocationValid(Vector2 screen, const Camera* cam) const override;
  // The rectangle actually drawn, in local units: the whole rect, or the sprite's aspect fitted
  // inside it when preserveAspect is set.
  Rect DrawRect() const;
};

}  // namespace eng
