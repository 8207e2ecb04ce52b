/*
 * Holds the sprite, fill, sizing and hit-test logic of an image, and registers it for scene data.
 * Setters that change geometry bump the version inherited from Graphic, which the renderer
 * compares. DrawRect gives the area the sprite covers, and the alpha hit test maps pointers
 * through that same area, so drawing and hits depend on one calculation.
 */
#include "platform/ui/Image.h"

#include "platform/data/Registry.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace eng {

void Image::SetSprite(std::shared_ptr<Sprite> s) {
  // The same sprite again leaves the version alone, so no geometry is rebuilt.
  if (s == sprite) return;
  sprite = std::move(s);
  SetAllDirty();
}

void Image::SetFillAmount(float v) {
  fillAmount = Mathf::Clamp01(v);
  SetAllDirty();
}

// Clamped again here because a direct write to the field bypasses the setter.
float Image::fillAmountClamped() const { return Mathf::Clamp01(fillAmount); }

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !sprite) return;
  Canvas* c = canvas();
  float canvasPpu = c ? c->referencePixelsPerUnit : 100;
  // Canvas units per sprite pixel are the inverse of this ratio: 200 pixels at 200 per unit on a
  // canvas of 100 give 200 / 2 = 100.
  float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit / canvasPpu : 1;
  // The anchors are brought together first so that the size delta alone sets the size.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta({sprite->rect.width / ppu, sprite->rect.height / ppu});
  SetAllDirty();
}

Rect Image::DrawRect() const {
  RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect{};
  if (!preserveAspect || !sprite || sprite->rect.width <= 0 || sprite->rect.height <= 0 || r.width <= 0 ||
      r.height <= 0)
    return r;
  float spriteAspect = sprite->rect.width / sprite->rect.height;
  float rectAspect = r.width / r.height;
  Vector2 pivot = rt->pivot();
  // The longer side is cut and the slack shared by the pivot: a square sprite in a 200 x 100
  // rectangle gets w = 100, and pivot 0.5 moves x by 50.
  if (spriteAspect > rectAspect) {
    float h = r.width / spriteAspect;
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  } else {
    float w = r.height * spriteAspect;
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  }
  return r;
}

bool Image::IsRaycastLocationValid(Vector2 sp, const Camera* cam) const {
  // With no threshold or nothing to sample, the whole rectangle takes hits; a threshold above 1
  // can't be met by any alpha, so it refuses them all.
  if (alphaHitTestMinimumThreshold <= 0 || !sprite || !sprite->texture()) return true;
  if (alphaHitTestMinimumThreshold > 1) return false;
  RectTransform* rt = rectTransform();
  Vector2 local;
  if (!rt || !RectTransform::ScreenPointToLocalPointInRectangle(rt, sp, cam, local)) return false;
  Rect r = DrawRect();
  if (r.width <= 0 || r.height <= 0) return false;
  Texture* tex = sprite->texture();
  if (tex->width() <= 0 || tex->height() <= 0) return true;
  // Point in the drawn rectangle -> point in the sprite's pixel rectangle -> texture coordinate.
  float fx = Mathf::Clamp01((local.x - r.x) / r.width), fy = Mathf::Clamp01((local.y - r.y) / r.height);
  float u = (sprite->rect.x + fx * sprite->rect.width) / static_cast<float>(tex->width());
  float v = (sprite->rect.y + fy * sprite->rect.height) / static_cast<float>(tex->height());
  return tex->GetPixelBilinear(u, v).a >= alphaHitTestMinimumThreshold;
}

REGISTER_ENUM(ImageType, {{"Simple", ImageType::Simple},
                          {"Sliced", ImageType::Sliced},
                          {"Tiled", ImageType::Tiled},
                          {"Filled", ImageType::Filled}});
REGISTER_ENUM(FillMethod, {{"Horizontal", FillMethod::Horizontal},
                           {"Vertical", FillMethod::Vertical},
                           {"Radial90", FillMethod::Radial90},
                           {"Radial180", FillMethod::Radial180},
                           {"Radial360", FillMethod::Radial360}});

// fillAmount is registered through its setter, so 1.5 is stored as 1.
REGISTER_COMPONENT(Image)
    .base<Graphic>()
    .field("sprite", &Image::sprite)
    .field("imageType", &Image::type)  // "type" names the component in scene data
    .field("fillMethod", &Image::fillMethod)
    .property("fillAmount", &Image::SetFillAmount)
    .field("fillClockwise", &Image::fillClockwise)
    .field("fillOrigin", &Image::fillOrigin)
    .field("fillCenter", &Image::fillCenter)
    .field("preserveAspect", &Image::preserveAspect)
    .field("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold)
    .op("SetNativeSize", &Image::SetNativeSize);

}  // namespace eng
