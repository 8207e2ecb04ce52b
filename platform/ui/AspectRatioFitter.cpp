/*
 * Resizes the object's own rectangle until width over height equals aspectRatio, by deriving one
 * side from the other or by measuring the parent. SetLayoutSelf does the work: the header's
 * setters call it directly, and the component stays registered with the UI state from OnEnable to
 * OnDisable. Without a RectTransform, a positive ratio and a mode other than None it changes
 * nothing.
 */
#include "platform/ui/AspectRatioFitter.h"

#include "platform/data/Registry.h"

#include <algorithm>

#include "platform/ui/RectTransform.h"
#include "platform/ui/UiState.h"

namespace eng {

void AspectRatioFitter::SetLayoutSelf() {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (!rt || aspectRatio <= 0 || aspectMode == AspectMode::None) return;
  Rect r = rt->rect();
  switch (aspectMode) {
    case AspectMode::None:
      return;
    case AspectMode::WidthControlsHeight:
      rt->SetSizeWithCurrentAnchors(1, r.width / aspectRatio);
      return;
    case AspectMode::HeightControlsWidth:
      rt->SetSizeWithCurrentAnchors(0, r.height * aspectRatio);
      return;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
      auto* parent = dynamic_cast<RectTransform*>(rt->parent());
      if (!parent) return;
      Vector2 ps = parent->size();
      if (ps.x <= 0 || ps.y <= 0) return;
      Vector2 size{ps.x, ps.x / aspectRatio};
      bool tooTall = size.y > ps.y;
      // The first guess takes the parent's full width. In a 200x100 parent with ratio 1 it is
      // 200x200, too tall: FitInParent switches to 100x100, EnvelopeParent keeps 200x200.
      if ((aspectMode == AspectMode::FitInParent) == tooTall) size = {ps.y * aspectRatio, ps.y};
      if (!(rt->anchorMin() == Vector2{0, 0})) rt->SetAnchorMin({0, 0});
      if (!(rt->anchorMax() == Vector2{1, 1})) rt->SetAnchorMax({1, 1});
      if (!(rt->anchoredPosition() == Vector2{0, 0})) rt->SetAnchoredPosition({0, 0});
      // With the anchors on the parent's corners, sizeDelta is the difference from the parent's
      // size: (-100, 0) for 100x100 in 200x100.
      rt->SetSizeDelta(size - ps);
      return;
    }
  }
}

void AspectRatioFitter::OnEnable() { ui::RegisterController(this, ui::kLayoutSelf); }
void AspectRatioFitter::OnDisable() { ui::UnregisterController(this); }

REGISTER_ENUM(AspectMode, {{"None", AspectMode::None},
                           {"WidthControlsHeight", AspectMode::WidthControlsHeight},
                           {"HeightControlsWidth", AspectMode::HeightControlsWidth},
                           {"FitInParent", AspectMode::FitInParent},
                           {"EnvelopeParent", AspectMode::EnvelopeParent}});

REGISTER_COMPONENT(AspectRatioFitter)
    .field("aspectMode", &AspectRatioFitter::aspectMode)
    .field("aspectRatio", &AspectRatioFitter::aspectRatio);

}  // namespace eng
