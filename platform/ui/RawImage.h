#pragma once
// A texture drawn in a rectangle through a uv rectangle: video surfaces and render targets.
#include <memory>

#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace eng {

class RawImage : public Graphic {
  VOSTREL_COMPONENT(RawImage)

  // Owned texture (assets, targets the image keeps alive) ...
  std::shared_ptr<Texture> texture;
  // ... or one owned elsewhere (a render target held by its controller); wins when set.
  Texture* externalTexture = nullptr;
  Rect uvRect{0, 0, 1, 1};

  void SetTexture(std::shared_ptr<Texture> t);
  void SetTexture(Texture* t);
  Texture* mainTexture() const override { return externalTexture ? externalTexture : texture.get(); }
  // Sizes the rectangle to the texture's pixels times the uv rectangle.
  void SetNativeSize() override;
};

}  // namespace eng
