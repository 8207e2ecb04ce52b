#pragma once
// A rectangle of a texture, as the UI draws it.
#include <memory>

#include "platform/core/Math.h"
#include "platform/core/Rect.h"
#include "platform/render/Texture.h"

namespace eng {

class Sprite : public Asset {
 public:
  const char* AssetKind() const override { return "Sprite"; }
  // Sprite over `tex` (kept alive by the sprite); rect in pixels, pivot in 0..1.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> tex, Rect rect,
                                        Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);
  Texture* texture() const { return texture_.get(); }
  std::shared_ptr<Texture> textureShared() const { return texture_; }
  Rect rect;
  Vector2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
  // Nine-slice borders in pixels (a sliced image keeps them unstretched).
  float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;

 private:
  std::shared_ptr<Texture> texture_;
};

}  // namespace eng
