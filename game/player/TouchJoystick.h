#pragma once
// The on-screen movement stick: a round UI area; a finger pressed on it and dragged gives a
// direction of length up to 1, and the handle child follows the finger.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/ui/EventHandlers.h"

class TouchJoystick : public eng::Component,
                      public eng::IPointerDownHandler,
                      public eng::IDragHandler,
                      public eng::IPointerUpHandler {
  VOSTREL_COMPONENT(TouchJoystick)

  eng::Ref<eng::Transform> handle;  // the knob, moved with the finger (optional)
  float deadZone = 0.1f;            // shorter directions read as zero

  // The stick's direction: x right, y up, length 0..1.
  eng::Vector2 value() const;
  bool held() const { return pointerId_ != kNone; }

  void OnPointerDown(eng::PointerEventData& e) override;
  void OnDrag(eng::PointerEventData& e) override;
  void OnPointerUp(eng::PointerEventData& e) override;
  void OnDisable() override;

 private:
  static constexpr int kNone = -1000;
  void Follow(eng::Vector2 screen);
  void Release();
  int pointerId_ = kNone;
  eng::Vector2 value_;
};
