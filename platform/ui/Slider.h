#pragma once
// A value between minValue and maxValue set by dragging or pressing along the control. The
// fill rectangle stretches to the value and the handle moves to it.
#include "platform/core/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/ValueEvent.h"

namespace eng {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  VOSTREL_COMPONENT(Slider)

  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  ValueEvent<float> onValueChanged;

  // The value, kept within the range (and rounded with wholeNumbers).
  float value() const;
  // Sets the value; listeners run when it changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float v);

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void Start() override;
  void CanvasUpdate() override;

 private:
  float ClampValue(float v) const;
  void UpdateVisuals();
  void UpdateDrag(PointerEventData& e);
  float value_ = 0;
};

}  // namespace eng
