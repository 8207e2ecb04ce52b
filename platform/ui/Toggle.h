#pragma once
// An on/off control: a click flips isOn, shows or hides its checkmark graphic and reports the
// new state through onValueChanged.
#include "platform/ui/Selectable.h"
#include "platform/ui/ValueEvent.h"

namespace eng {

class Toggle : public Selectable, public IPointerClickHandler {
  VOSTREL_COMPONENT(Toggle)

  Ref<Graphic> graphic;  // the checkmark
  ValueEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Sets the state; listeners run when it changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick(PointerEventData& e) override;
  void Start() override;
  void CanvasUpdate() override;

 private:
  bool isOn_ = true;
};

}  // namespace eng
