#pragma once
// On an in-house panel's content: lays it out for the screen's orientation, repeated every 0.1 s
// of real time for 2 s after the panel opens, so a rotation that completes just after still lands.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"

namespace eng {
class RectTransform;
}

class ScreenOrientation_Handler : public eng::Component {
  VOSTREL_COMPONENT(ScreenOrientation_Handler)

  enum class InHouseType { AppOpen = 0, Native = 1 };

  InHouseType m_Inhouse = InHouseType::AppOpen;        // scene data
  eng::Ref<eng::Transform> Landscape_Container;        // scene data
  eng::Ref<eng::Transform> Potrait_Container;          // scene data

  void OnEnable() override;
  void OnDisable() override;
  void SetOrientation();

  // The app-open panel's anchored position and size change for a screen.
  struct Layout {
    eng::Vector2 anchoredPosition, sizeDelta;
  };
  static Layout AppOpenLayout(bool portrait, bool tablet);

 private:
  eng::RectTransform* uiElement = nullptr;
  eng::RoutineHandle m_Coroutine;
};
