/*
 * Keeps a number, shows it by moving the anchors of the fill and handle, and turns pointer
 * positions back into numbers. A press or drag runs through UpdateDrag and SetNormalizedValue to
 * SetValue, which clamps, updates the visuals and notifies listeners. Because the visuals are
 * anchors, given as fractions of the parent, they keep their proportion when the parent is
 * resized.
 */
#include "platform/ui/Slider.h"

#include "platform/data/Registry.h"

#include <cmath>

#include "platform/ui/RectTransform.h"
#include "platform/ui/ValueEventReader.h"

namespace eng {

namespace {
// Anchors grow rightwards and upwards, so the two directions that run against them count as
// reversed.
bool Reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }
int Axis(SliderDirection d) { return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1; }
}  // namespace

// The ends are sorted, so minValue may exceed maxValue. From 10 down to 0, a value of 7.5 stays as
// it is and normalizes to 0.25.
float Slider::ClampValue(float v) const {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  float c = Mathf::Clamp(v, lo, hi);
  if (wholeNumbers) c = std::round(c);
  return c;
}

float Slider::value() const { return ClampValue(value_); }

void Slider::SetValue(float v) {
  // Compares clamped values: with a range of 0..1 and 5 stored, setting 1 is no change and stays
  // silent.
  float before = value();
  value_ = ClampValue(v);
  UpdateVisuals();
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = v;  // clamped on read, so scene data may give the value before the range
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  // Equal ends would divide by zero, so the slider reads as empty.
  if (Mathf::Approximately(minValue, maxValue)) return 0;
  return Mathf::Clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) { SetValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(n))); }

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  int axis = Axis(direction);
  bool rev = Reversed(direction);
  // The fill spans the full cross axis and stretches from the starting end: at 0.25 its x anchors
  // are 0 and 0.25, or 0.75 and 1 when reversed.
  if (RectTransform* f = fillRect.Get()) {
    Vector2 mn{0, 0}, mx{1, 1};
    if (axis == 0) (rev ? mn.x : mx.x) = rev ? 1 - n : n;
    else (rev ? mn.y : mx.y) = rev ? 1 - n : n;
    // Equal anchors are not written again, so a CanvasUpdate without changes leaves the rectangles
    // untouched.
    if (!(f->anchorMin() == mn)) f->SetAnchorMin(mn);
    if (!(f->anchorMax() == mx)) f->SetAnchorMax(mx);
  }
  if (RectTransform* h = handleRect.Get()) {
    // Both anchors meet at one point along the axis, while those across it keep their values.
    Vector2 mn = h->anchorMin(), mx = h->anchorMax();
    float p = rev ? 1 - n : n;
    if (axis == 0) mn.x = mx.x = p;
    else mn.y = mx.y = p;
    if (!(h->anchorMin() == mn)) h->SetAnchorMin(mn);
    if (!(h->anchorMax() == mx)) h->SetAnchorMax(mx);
  }
}

void Slider::UpdateDrag(PointerEventData& e) {
  // The area the value maps over: the handle's or the fill's parent, else the slider itself.
  RectTransform* area = nullptr;
  if (RectTransform* h = handleRect.Get()) area = dynamic_cast<RectTransform*>(h->parent());
  if (!area)
    if (RectTransform* f = fillRect.Get()) area = dynamic_cast<RectTransform*>(f->parent());
  if (!area) area = dynamic_cast<RectTransform*>(transform());
  if (!area) return;
  Vector2 local;
  if (!RectTransform::ScreenPointToLocalPointInRectangle(area, e.position, area->eventCamera(), local)) return;
  Rect r = area->rect();
  int axis = Axis(direction);
  float len = axis == 0 ? r.width : r.height;
  if (len <= 0) return;
  // Measured from the rectangle's own min edge, which may be negative: with x -100 and width 200,
  // a local x of 50 gives 0.75, or 0.25 when reversed.
  float t = axis == 0 ? (local.x - r.x) / len : (local.y - r.y) / len;
  t = Mathf::Clamp01(t);
  SetNormalizedValue(Reversed(direction) ? 1 - t : t);
}

// The base runs first, so the control is selected and marked pressed before value listeners run.
// An accepted press moves the value at once, without waiting for a drag.
void Slider::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) {
    Selectable::OnPointerDown(e);
    return;
  }
  Selectable::OnPointerDown(e);
  UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  UpdateDrag(e);
}

// Without the threshold the handle follows small movements straight away.
void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::Start() { UpdateVisuals(); }

// Range and direction are plain fields that can change without a setter, so the anchors are worked
// out again here.
void Slider::CanvasUpdate() {
  Selectable::CanvasUpdate();
  UpdateVisuals();
}

REGISTER_ENUM(SliderDirection, {{"LeftToRight", SliderDirection::LeftToRight},
                                {"RightToLeft", SliderDirection::RightToLeft},
                                {"BottomToTop", SliderDirection::BottomToTop},
                                {"TopToBottom", SliderDirection::TopToBottom}});

// Loaded values take the silent setter, so reading a scene does not run listeners; the SetValue op
// does.
REGISTER_COMPONENT(Slider)
    .base<Selectable>()
    .field("fillRect", &Slider::fillRect)
    .field("handleRect", &Slider::handleRect)
    .field("direction", &Slider::direction)
    .field("minValue", &Slider::minValue)
    .field("maxValue", &Slider::maxValue)
    .field("wholeNumbers", &Slider::wholeNumbers)
    .property("value", &Slider::SetValueWithoutNotify)
    .field("onValueChanged", [](Slider& s, const data::JsonView& j, data::ReadContext& ctx) {
      data::ReadValueEvent(s.onValueChanged, j, ctx);
    })
    .op("SetValue", &Slider::SetValue);

}  // namespace eng
