/*
 * Flips a stored state on a left click and shows it through the graphic's alpha. SetIsOn is the
 * path that notifies listeners; scene data sets isOn through SetIsOnWithoutNotify, so loading
 * fires nothing.
 */
#include "platform/ui/Toggle.h"

#include "platform/data/Registry.h"

#include "platform/ui/Graphic.h"
#include "platform/ui/ValueEventReader.h"

namespace eng {

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  // Stored before listeners run: one that calls SetIsOn with the same value returns at the check
  // above.
  isOn_ = on;
  CanvasUpdate();
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  CanvasUpdate();
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::Start() { CanvasUpdate(); }

void Toggle::CanvasUpdate() {
  Selectable::CanvasUpdate();
  if (Graphic* g = graphic.Get()) g->canvasAlpha = isOn_ ? 1.0f : 0.0f;
}

REGISTER_COMPONENT(Toggle)
    .base<Selectable>()
    .field("graphic", &Toggle::graphic)
    .property("isOn", &Toggle::SetIsOnWithoutNotify)
    .field("onValueChanged", [](Toggle& t, const data::JsonView& j, data::ReadContext& ctx) {
      data::ReadValueEvent(t.onValueChanged, j, ctx);
    })
    .op("SetIsOn", &Toggle::SetIsOn);

}  // namespace eng
