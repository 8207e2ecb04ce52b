#include "platform/ui/Graphic.h"

#include "platform/data/Registry.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ICanvasRaycastFilter.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiState.h"

namespace eng {

RectTransform* Graphic::rectTransform() const {
  // An object keeps its transform for life, so one look-up serves.
  if (!rectLooked_ && transform()) {
    rect_ = dynamic_cast<RectTransform*>(transform());
    rectLooked_ = true;
  }
  return rect_;
}

Canvas* Graphic::canvas() const { return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr; }

void Graphic::OnEnable() { ui::MarkGraphicsDirty(); }
void Graphic::OnDisable() { ui::MarkGraphicsDirty(); }

Color Graphic::DrawColor() const {
  Color c{color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * canvasAlpha};
  if (gameObject()) c.a *= CanvasGroup::GroupAlpha(gameObject());
  return c;
}

bool Graphic::Raycast(Vector2 sp, const Camera* cam) const {
  const RectTransform* rt = rectTransform();
  if (!rt || !RectTransform::RectangleContainsScreenPoint(rt, sp, cam)) return false;
  // Filters on this object and its parents; groups above one that ignores its parents no longer
  // count, but masks and other filters still do.
  bool ignoreParentGroups = false;
  for (const GameObject* g = gameObject(); g; g = g->parentObject()) {
    for (auto& c : g->components()) {
      auto* filter = dynamic_cast<const ICanvasRaycastFilter*>(c.get());
      if (!filter) continue;
      if (auto* group = dynamic_cast<const CanvasGroup*>(c.get())) {
        if (!group->enabled() || ignoreParentGroups) continue;
        if (group->ignoreParentGroups) ignoreParentGroups = true;
      } else if (!c->enabled()) {
        continue;
      }
      if (!filter->IsRaycastLocationValid(sp, cam)) return false;
    }
  }
  return true;
}

REGISTER_COMPONENT(Graphic)
    .field("color", &Graphic::color)
    .field("raycastTarget", &Graphic::raycastTarget);

}  // namespace eng
