/*
 * Moves a card with the pointer and puts it back when the drag ends. `canDrag_` governs both: a
 * slot clears it while taking the card, so the end of the drag leaves the card where it is until
 * ResetDragger frees it.
 */
#include "game/flow/Dragger.h"
#include "platform/data/Registry.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

void Dragger::Start() {
  eng::Vector3 p = transform()->localPosition();
  // Only x and y are kept; PlaceAtStart sets z to 0.
  defaultPos = {p.x, p.y};
  canDrag_ = true;
}

void Dragger::PlaceAtStart() { transform()->SetLocalPosition({defaultPos.x, defaultPos.y, 0}); }

void Dragger::ResetDragger() {
  PlaceAtStart();
  canDrag_ = true;
  if (eng::Graphic* g = _raycastTarget.Get()) g->raycastTarget = true;
}

void Dragger::OnBeginDrag(eng::PointerEventData&) {
  if (eng::Graphic* g = _raycastTarget.Get()) g->raycastTarget = false;
}

void Dragger::OnDrag(eng::PointerEventData& e) {
  if (!canDrag_) return;
  auto* rt = dynamic_cast<eng::RectTransform*>(transform());
  if (!rt) return;
  // The pointer moves in screen pixels; the card in its canvas's units, so it stays under the
  // finger on a scaled canvas too.
  float scale = 1;
  if (eng::Canvas* c = GetComponentInParent<eng::Canvas>()) scale = c->scaleFactor();
  // Written as a negation so that NaN falls back to 1, as zero and negative scales do.
  if (!(scale > 0)) scale = 1;
  // A pointer move of 30 pixels on a canvas scaled by 1.5 shifts the card by 20 units.
  rt->SetAnchoredPosition(rt->anchoredPosition() + e.delta * (1 / scale));
}

void Dragger::OnEndDrag(eng::PointerEventData&) {
  if (eng::Graphic* g = _raycastTarget.Get()) g->raycastTarget = true;
  if (canDrag_) PlaceAtStart();
}

REGISTER_COMPONENT(Dragger)
    .field("_raycastTarget", &Dragger::_raycastTarget)
    .field("characterData", &Dragger::characterData)
    .field("defaultPos", &Dragger::defaultPos)
    .op("ResetDragger", &Dragger::ResetDragger);
