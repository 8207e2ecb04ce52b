/*
 * Turns a left click or a direct Press call into onClick, provided the button is active and
 * interactable at that moment.
 */
#include "platform/ui/Button.h"

#include "platform/data/Registry.h"

namespace eng {

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  Press();
}

REGISTER_COMPONENT(Button)
    .base<Selectable>()
    .field("onClick", &Button::onClick)
    .op("Press", &Button::Press);

}  // namespace eng
