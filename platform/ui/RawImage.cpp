/*
 * Switches an image between an owned and a borrowed texture and sizes its rectangle to the one in
 * effect.
 */
#include "platform/ui/RawImage.h"

#include "platform/data/Registry.h"

#include <cmath>

#include "platform/ui/RectTransform.h"

namespace eng {

void RawImage::SetTexture(std::shared_ptr<Texture> t) {
  texture = std::move(t);
  // mainTexture prefers the external pointer, so leaving it set would hide the new texture.
  externalTexture = nullptr;
  SetAllDirty();
}

void RawImage::SetTexture(Texture* t) {
  // The owned texture stays, so passing null falls back to it.
  externalTexture = t;
  SetAllDirty();
}

void RawImage::SetNativeSize() {
  Texture* t = mainTexture();
  RectTransform* rt = rectTransform();
  if (!t || !rt) return;
  // Collapsed anchors make the size delta the whole size: 512 pixels at uv width 0.5 give 256.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta({std::round(t->width() * uvRect.width), std::round(t->height() * uvRect.height)});
  SetAllDirty();
}

REGISTER_STRUCT(Rect)
    .field("x", &Rect::x)
    .field("y", &Rect::y)
    .field("width", &Rect::width)
    .field("height", &Rect::height);

REGISTER_COMPONENT(RawImage)
    .base<Graphic>()
    .field("texture", &RawImage::texture)
    .field("uvRect", &RawImage::uvRect)
    .op("SetNativeSize", &RawImage::SetNativeSize);

}  // namespace eng
