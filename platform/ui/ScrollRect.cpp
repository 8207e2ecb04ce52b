/*
 * Turns drags, wheel steps and per-frame motion into changes of the content's anchored position.
 * OnBeginDrag records where pointer and content stood, and OnDrag places the content relative to
 * that pair. LateUpdate measures velocity during the drag and spends it after release.
 * CalculateOffset supplies the correction back into bounds, and SetContentAnchoredPosition makes
 * the write and raises onValueChanged. Bounds are recomputed on each request in the view's local
 * units, so they follow layout changes.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/data/Registry.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ValueEventReader.h"

namespace eng {

namespace {

// Dampens an overshoot, keeping its sign and levelling off towards viewSize: in a view of 100, 100
// over gives about 35 and 1000 over about 85.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

float Get(Vector2 v, int a) { return a == 0 ? v.x : v.y; }
void Set(Vector2& v, int a, float f) { (a == 0 ? v.x : v.y) = f; }

}  // namespace

// Null when there is no viewport and this object's transform is not a RectTransform, so callers
// test the result.
RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.Get()) return v;
  return dynamic_cast<RectTransform*>(transform());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
  RectTransform* v = viewRect();
  if (!v) return {};
  Rect r = v->rect();
  return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

// Corners go through world space, so the content may be scaled, rotated or nested under another
// parent; the result is the axis-aligned box around them.
ScrollRect::Bounds ScrollRect::ContentBounds() const {
  RectTransform* c = content.Get();
  RectTransform* v = viewRect();
  if (!c || !v) return {};
  Vector3 w[4];
  c->GetWorldCorners(w);
  Bounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  for (auto& p : w) {
    Vector3 l = v->InverseTransformPoint(p);
    b.min = {std::min(b.min.x, l.x), std::min(b.min.y, l.y)};
    b.max = {std::max(b.max.x, l.x), std::max(b.max.y, l.y)};
  }
  // Content smaller than the view behaves as if it filled it around its pivot.
  Bounds view = ViewBounds();
  // A view 100 high with content 40 high and pivot y 1 has an excess of 60: min drops by 60 and
  // max stays, so the top edge holds its place.
  Vector2 pivot = c->pivot();
  for (int a = 0; a < 2; ++a) {
    float excess = Get(view.size(), a) - Get(b.size(), a);
    if (excess > 0) {
      Set(b.min, a, Get(b.min, a) - excess * Get(pivot, a));
      Set(b.max, a, Get(b.max, a) + excess * (1 - Get(pivot, a)));
    }
  }
  return b;
}

// Gives the correction to add after moving by `delta`, zero on an axis that is within bounds or
// switched off. With the view at 0..100 and content at 0..300, a delta of 20 opens a gap on the
// left and returns -20.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  Bounds view = ViewBounds();
  Bounds cb = ContentBounds();
  Vector2 mn = cb.min + delta, mx = cb.max + delta;
  if (horizontal) {
    float minOffset = view.min.x - mn.x, maxOffset = view.max.x - mx.x;
    // Padded content is at least as large as the view, so a gap opens on one side at a time. The
    // tolerance keeps rounding errors from counting as one.
    if (minOffset < -0.001f) offset.x = minOffset;
    else if (maxOffset > 0.001f) offset.x = maxOffset;
  }
  if (vertical) {
    float minOffset = view.min.y - mn.y, maxOffset = view.max.y - mx.y;
    if (maxOffset > 0.001f) offset.y = maxOffset;
    else if (minOffset < -0.001f) offset.y = minOffset;
  }
  return offset;
}

// Holds a switched-off axis at its current value. The notification check runs even without a
// write, because a resized view or content also changes the normalized position.
void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
  RectTransform* c = content.Get();
  if (!c) return;
  Vector2 cur = c->anchoredPosition();
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (!(p == cur)) c->SetAnchoredPosition(p);
  NotifyIfMoved();
}

void ScrollRect::MoveContentInViewUnits(Vector2 d) {
  RectTransform* c = content.Get();
  RectTransform* v = viewRect();
  if (!c || !v) return;
  // View units -> the content's parent units (the same when the content sits in the view).
  Vector2 pd = d;
  if (Transform* parent = c->parent(); parent && parent != v) {
    // Subtracting two transformed points cancels the translation and leaves rotation and scale:
    // under a parent scaled by 2, with an unscaled view, 10 becomes 5.
    Vector3 a = parent->InverseTransformPoint(v->TransformPoint({0, 0, 0}));
    Vector3 b = parent->InverseTransformPoint(v->TransformPoint({d.x, d.y, 0}));
    pd = {b.x - a.x, b.y - a.y};
  }
  SetContentAnchoredPosition(c->anchoredPosition() + pd);
}

// The share of the hidden length lying before the view's min edge: view 0..100 and content
// -50..250 hide 200, giving 50 / 200 = 0.25. Overshoot gives values outside 0..1.
Vector2 ScrollRect::normalizedPosition() const {
  Bounds view = ViewBounds();
  Bounds cb = ContentBounds();
  Vector2 out;
  for (int a = 0; a < 2; ++a) {
    float hidden = Get(cb.size(), a) - Get(view.size(), a);
    // With nothing hidden the division is avoided, and the answer is one end or the other.
    if (hidden <= 0.001f)
      Set(out, a, Get(view.min, a) > Get(cb.min, a) + 0.001f ? 1.0f : 0.0f);
    else
      Set(out, a, (Get(view.min, a) - Get(cb.min, a)) / hidden);
  }
  return out;
}

// Inverse of normalizedPosition. In a view 0..100 with content -50..250, a value of 0.5 puts the
// content's min at -100, a move of -50. A move also ends coasting on both axes.
void ScrollRect::SetNormalizedPositionAxis(float value, int axis) {
  Bounds view = ViewBounds();
  Bounds cb = ContentBounds();
  float hidden = Get(cb.size(), axis) - Get(view.size(), axis);
  float targetMin = Get(view.min, axis) - value * hidden;
  float d = targetMin - Get(cb.min, axis);
  if (std::fabs(d) < 0.0001f) return;
  Vector2 dv;
  Set(dv, axis, d);
  // SetContentAnchoredPosition pins switched-off axes, so both flags are raised for the move and
  // then restored.
  bool h = horizontal, v = vertical;
  horizontal = vertical = true;  // a script may place an axis the user cannot drag
  MoveContentInViewUnits(dv);
  horizontal = h;
  vertical = v;
  velocity_ = {};
}

void ScrollRect::SetNormalizedPosition(Vector2 v) {
  SetNormalizedPositionAxis(v.x, 0);
  SetNormalizedPositionAxis(v.y, 1);
}

// The new value is stored before listeners run, so a listener that moves the content is compared
// with the current position and does not repeat this notification.
void ScrollRect::NotifyIfMoved() {
  Vector2 n = normalizedPosition();
  if (n == lastNormalized_) return;
  lastNormalized_ = n;
  onValueChanged.Invoke(n);
}

// [SECTION] pointer handlers

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  // Dropping the velocity stops coasting before a drag begins; LateUpdate can still spring the
  // content back into bounds.
  if (e.button != PointerButton::Left) return;
  velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  RectTransform* v = viewRect();
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !v || !content) return;
  // From the press, not from where the drag threshold was crossed: the content stays under
  // the finger.
  Vector2 local;
  if (!RectTransform::ScreenPointToLocalPointInRectangle(v, e.pressPosition, v->eventCamera(), local)) return;
  pointerStartLocal_ = local;
  contentStart_ = content->anchoredPosition();
  dragging_ = true;
}

// Works from the drag's start rather than the last event, so rounding does not build up and
// content held at an edge follows again once the pointer returns.
void ScrollRect::OnDrag(PointerEventData& e) {
  RectTransform* v = viewRect();
  RectTransform* c = content.Get();
  if (!dragging_ || e.button != PointerButton::Left || !isActiveAndEnabled() || !v || !c) return;
  Vector2 local;
  if (!RectTransform::ScreenPointToLocalPointInRectangle(v, e.position, v->eventCamera(), local)) return;
  // Pointer travel in view units; the content moves by it from where the drag started.
  Vector2 travel = local - pointerStartLocal_;
  Vector2 target = contentStart_ + travel;
  Vector2 offset = CalculateOffset(target - c->anchoredPosition());
  target += offset;
  // The target now sits on the edge, and subtracting the damped correction lets it out again. An
  // offset of -100 in a view of 100 leaves it about 35 past the edge.
  if (movementType == MovementType::Elastic) {
    Bounds view = ViewBounds();
    if (offset.x != 0) target.x -= RubberDelta(offset.x, view.size().x);
    if (offset.y != 0) target.y -= RubberDelta(offset.y, view.size().y);
  }
  SetContentAnchoredPosition(target);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  // The velocity is kept, so with inertia LateUpdate carries the content on.
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  RectTransform* c = content.Get();
  if (!isActiveAndEnabled() || !c) return;
  Vector2 d = e.scrollDelta;
  d.y *= -1;  // wheel up shows what is above: the content moves down
  // With one axis enabled the larger component drives it, so an ordinary vertical wheel also
  // scrolls a horizontal list.
  if (vertical && !horizontal) {
    if (std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
    d.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
    d.y = 0;
  }
  Vector2 target = c->anchoredPosition() + d * scrollSensitivity;
  // Elastic content may pass the edge here; LateUpdate pulls it back.
  if (movementType == MovementType::Clamped) target += CalculateOffset(target - c->anchoredPosition());
  SetContentAnchoredPosition(target);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.Get();
  if (!c) return;
  float dt = Time::unscaledDeltaTime;
  // Velocity is measured by dividing by dt, so a frame without elapsed time is skipped.
  if (dt <= 0) return;
  Vector2 offset = CalculateOffset({});
  if (!dragging_ && (offset.x != 0 || offset.y != 0 || velocity_.x != 0 || velocity_.y != 0)) {
    Vector2 pos = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      if (movementType == MovementType::Elastic && Get(offset, a) != 0) {
        // Closes a share of the remaining gap: with elasticity 0.1 and dt 0.02 a gap of 50 shrinks
        // to 40, then 32. The cap makes a long frame land on the edge instead of passing it.
        float k = elasticity > 0 ? std::min(1.0f, dt / elasticity) : 1.0f;
        Set(pos, a, Get(pos, a) + Get(offset, a) * k);
        Set(velocity_, a, 0);
      } else if (inertia) {
        // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a speed of
        // 1000 falls to about 135 after one second. Speeds under 1 are cut to zero so coasting
        // ends.
        float vel = Get(velocity_, a) * std::pow(decelerationRate, dt);
        if (std::fabs(vel) < 1) vel = 0;
        Set(velocity_, a, vel);
        Set(pos, a, Get(pos, a) + vel * dt);
      } else {
        Set(velocity_, a, 0);
      }
    }
    if (movementType == MovementType::Clamped) pos += CalculateOffset(pos - c->anchoredPosition());
    SetContentAnchoredPosition(pos);
  }
  if (dragging_ && inertia) {
    Vector2 now = c->anchoredPosition();
    Vector2 fresh = (now - prevPosition_) / dt;
    // Blending smooths uneven pointer movement: at dt 0.02 each frame takes in a fifth of the new
    // reading.
    velocity_ = Vector2::Lerp(velocity_, fresh, std::min(1.0f, dt * 10));
  }
  // Recorded outside drags too, so the first reading of a new drag covers one frame's movement and
  // not the distance since the last drag.
  prevPosition_ = c->anchoredPosition();
}

// Ends the drag here, so enabling the component again does not resume it from old start positions.
void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

REGISTER_ENUM(MovementType, {{"Unrestricted", MovementType::Unrestricted},
                             {"Elastic", MovementType::Elastic},
                             {"Clamped", MovementType::Clamped}});

// The normalized positions have no storage of their own, so they are registered through setters
// that move the content.
REGISTER_COMPONENT(ScrollRect)
    .field("content", &ScrollRect::content)
    .field("viewport", &ScrollRect::viewport)
    .field("horizontal", &ScrollRect::horizontal)
    .field("vertical", &ScrollRect::vertical)
    .field("movementType", &ScrollRect::movementType)
    .field("elasticity", &ScrollRect::elasticity)
    .field("inertia", &ScrollRect::inertia)
    .field("decelerationRate", &ScrollRect::decelerationRate)
    .field("scrollSensitivity", &ScrollRect::scrollSensitivity)
    .field("onValueChanged", [](ScrollRect& s, const data::JsonView& j, data::ReadContext& ctx) {
      data::ReadValueEvent(s.onValueChanged, j, ctx);
    })
    .property("verticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition)
    .property("horizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition)
    .op("StopMovement", &ScrollRect::StopMovement);

}  // namespace eng
