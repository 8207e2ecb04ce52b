#pragma once
// A clickable control. onClick holds the calls of scene data and the listeners added at run
// time; a button that is not interactable (itself or through a canvas group) ignores clicks but
// still catches them, so they do not reach what lies behind it.
#include "platform/core/SceneEvent.h"
#include "platform/ui/Selectable.h"

namespace eng {

class Button : public Selectable, public IPointerClickHandler {
  VOSTREL_COMPONENT(Button)

  SceneEvent onClick;

  // Runs onClick when active and interactable (what a click does; scripts may call it too).
  void Press();
  void OnPointerClick(PointerEventData& e) override;
};

}  // namespace eng
