/*
 * Decides whether a pointer may pass the mask by testing the screen point against its rectangle; a
 * disabled mask, or one without a RectTransform, lets it through.
 */
#include "platform/ui/Mask.h"

#include "platform/data/Registry.h"

#include "platform/ui/RectTransform.h"

namespace eng {

RectTransform* Mask::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

bool Mask::IsRaycastLocationValid(Vector2 sp, const Camera* cam) const {
  if (!isActiveAndEnabled()) return true;
  RectTransform* rt = rectTransform();
  return !rt || RectTransform::RectangleContainsScreenPoint(rt, sp, cam);
}

REGISTER_COMPONENT(Mask).field("showMaskGraphic", &Mask::showMaskGraphic);

}  // namespace eng
