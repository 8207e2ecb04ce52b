#pragma once
// A scroll view: drags (and wheel steps) move the content rectangle inside the viewport, kept
// within bounds (clamped, or elastic with a spring back), with inertia after release.
// Normalized positions run 0..1: x 0 shows the left edge, y 1 shows the top.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Math.h"
#include "platform/core/Rect.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/ValueEvent.h"

namespace eng {

class RectTransform;

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  VOSTREL_COMPONENT(ScrollRect)

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // empty: this object's rectangle
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;        // seconds to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept per second
  float scrollSensitivity = 1;
  ValueEvent<Vector2> onValueChanged;

  Vector2 velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {}; }
  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 v);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 1); }

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  struct Bounds {
    Vector2 min, max;
    Vector2 size() const { return max - min; }
  };
  RectTransform* viewRect() const;
  Bounds ViewBounds() const;
  Bounds ContentBounds() const;  // in the viewport's local units, padded to the view size
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentAnchoredPosition(Vector2 p);
  void SetNormalizedPositionAxis(float v, int axis);
  // Moves the content by `d` expressed in the viewport's local units.
  void MoveContentInViewUnits(Vector2 d);
  void NotifyIfMoved();

  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 pointerStartLocal_;
  Vector2 contentStart_;
  Vector2 prevPosition_;
  Vector2 lastNormalized_{-1, -1};
};

}  // namespace eng
