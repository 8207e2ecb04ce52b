#include "game/player/TouchLookArea.h"

#include "platform/data/Registry.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

eng::Vector2 TouchLookArea::TakeDelta() {
  eng::Vector2 d = delta_;
  delta_ = {};
  return d;
}

void TouchLookArea::OnPointerDown(eng::PointerEventData& e) {
  if (!eng::CanvasGroup::GroupsAllowInteraction(gameObject())) return;
  pointerId_ = e.pointerId;
  last_ = e.position;
}

void TouchLookArea::OnDrag(eng::PointerEventData& e) {
  if (e.pointerId != pointerId_) return;
  if (!eng::CanvasGroup::GroupsAllowInteraction(gameObject())) {
    pointerId_ = kNone;
    return;
  }
  // Positions, not the event's delta: the drag starts after a threshold, and the movement
  // before it should turn the view too.
  delta_ += e.position - last_;
  last_ = e.position;
}

void TouchLookArea::OnPointerUp(eng::PointerEventData& e) {
  if (e.pointerId == pointerId_) pointerId_ = kNone;
}

void TouchLookArea::OnDisable() {
  pointerId_ = kNone;
  delta_ = {};
}

REGISTER_COMPONENT(TouchLookArea);
