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

namespace {

// One filter's say, with the group rule: groups above one that ignores its parents no longer
// count, but masks and other filters still do. False: the point is refused.
bool FilterAllows(const Component* c, const ICanvasRaycastFilter* filter, const CanvasGroup* group,
                  bool& ignoreParentGroups, Vector2 sp, const Camera* cam) {
  if (group) {
    if (!group->enabled() || ignoreParentGroups) return true;
    if (group->ignoreParentGroups) ignoreParentGroups = true;
  } else if (!c->enabled()) {
    return true;
  }
  return filter->IsRaycastLocationValid(sp, cam);
}

}  // namespace

bool Graphic::Raycast(Vector2 sp, const Camera* cam) const {
  const RectTransform* rt = rectTransform();
  if (!rt || !RectTransform::RectangleContainsScreenPoint(rt, sp, cam)) return false;
  // Looking the filters up takes a cast of every component above; they change rarely.
  const uint64_t epoch = ICanvasRaycastFilter::epoch(), graphics = ui::graphicsEpoch();
  bool fresh = filterCount_ >= 0 && filtersEpoch_ == epoch && filtersGraphicsEpoch_ == graphics &&
               filtersVersion_ == rt->version();
  // A removed filter is kept in memory until the frame ends (its destructor moves the epoch
  // then), but its handle is invalid at once.
  for (int i = 0; fresh && i < filterCount_; ++i) fresh = filters_[i].component->HandleValid();
  bool ignoreParentGroups = false;
  if (fresh) {
    for (int i = 0; i < filterCount_; ++i) {
      const FilterLink& f = filters_[i];
      const CanvasGroup* group = (filterGroups_ >> i) & 1 ? static_cast<const CanvasGroup*>(f.component) : nullptr;
      if (!FilterAllows(f.component, f.filter, group, ignoreParentGroups, sp, cam)) return false;
    }
    return true;
  }
  int count = 0;
  filterGroups_ = 0;
  bool allowed = true;
  for (const GameObject* g = gameObject(); g; g = g->parentObject())
    for (auto& c : g->components()) {
      auto* filter = dynamic_cast<const ICanvasRaycastFilter*>(c.get());
      if (!filter) continue;
      auto* group = dynamic_cast<const CanvasGroup*>(c.get());
      if (count < kKeptFilters) {
        filters_[count] = {c.get(), filter};
        if (group) filterGroups_ |= static_cast<uint8_t>(1u << count);
      }
      ++count;
      if (allowed && !FilterAllows(c.get(), filter, group, ignoreParentGroups, sp, cam)) allowed = false;
    }
  filterCount_ = count <= kKeptFilters ? count : -1;
  filtersEpoch_ = epoch;
  filtersGraphicsEpoch_ = graphics;
  filtersVersion_ = rt->version();
  return allowed;
}

REGISTER_COMPONENT(Graphic)
    .field("color", &Graphic::color)
    .field("raycastTarget", &Graphic::raycastTarget);

}  // namespace eng
