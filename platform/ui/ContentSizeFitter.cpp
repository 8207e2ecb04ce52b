/*
 * Resizes its own rectangle, axis by axis, to a size read from a layout component on the same
 * object. While enabled it is registered as a self controller, which lets the layout pass call
 * SetLayoutSelf.
 */
#include "platform/ui/ContentSizeFitter.h"

#include "platform/data/Registry.h"

#include "platform/core/GameObject.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiState.h"

namespace eng {

void ContentSizeFitter::SetLayoutSelf() {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (!rt) return;
  Vector2 pref{-1, -1};
  // An enabled group wins over a LayoutElement; the fit mode chooses between minimum and preferred
  // size only for the latter.
  if (auto* g = GetComponent<LayoutGroup>(); g && g->enabled()) {
    pref = g->preferredSize();
  } else if (auto* le = GetComponent<LayoutElement>(); le && le->enabled()) {
    pref = {horizontalFit == FitMode::MinSize ? le->minWidth : le->preferredWidth,
            verticalFit == FitMode::MinSize ? le->minHeight : le->preferredHeight};
  } else {
    return;
  }
  // A negative size means none was given, so that axis keeps its size; an equal size is skipped to
  // avoid a needless resize.
  if (horizontalFit != FitMode::Unconstrained && pref.x >= 0 && rt->size().x != pref.x)
    rt->SetSizeWithCurrentAnchors(0, pref.x);
  if (verticalFit != FitMode::Unconstrained && pref.y >= 0 && rt->size().y != pref.y)
    rt->SetSizeWithCurrentAnchors(1, pref.y);
}

void ContentSizeFitter::OnEnable() { ui::RegisterController(this, ui::kLayoutSelf); }
void ContentSizeFitter::OnDisable() { ui::UnregisterController(this); }

REGISTER_ENUM(FitMode, {{"Unconstrained", FitMode::Unconstrained},
                        {"MinSize", FitMode::MinSize},
                        {"PreferredSize", FitMode::PreferredSize}});

REGISTER_COMPONENT(ContentSizeFitter)
    .field("horizontalFit", &ContentSizeFitter::horizontalFit)
    .field("verticalFit", &ContentSizeFitter::verticalFit);

}  // namespace eng
