#pragma once
// The on-screen look area: fingers dragged on it turn the view. It collects the drag in pixels
// until the player rig takes it once per frame.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/EventHandlers.h"

class TouchLookArea : public eng::Component,
                      public eng::IPointerDownHandler,
                      public eng::IDragHandler,
                      public eng::IPointerUpHandler {
  VOSTREL_COMPONENT(TouchLookArea)

  // The pixels dragged since the last call (x right, y up), and resets them.
  eng::Vector2 TakeDelta();

  void OnPointerDown(eng::PointerEventData& e) override;
  void OnDrag(eng::PointerEventData& e) override;
  void OnPointerUp(eng::PointerEventData& e) override;
  void OnDisable() override;

 private:
  static constexpr int kNone = -1000;
  int pointerId_ = kNone;
  eng::Vector2 last_;
  eng::Vector2 delta_;
};
