/*
 * Tracks whether the pointer is inside, whether it is down and whether the control is selected,
 * and turns that into a tint on the target graphic. The event handlers update these flags and call
 * CanvasUpdate, which works out the state afresh. Selecting takes a round trip: Select only asks
 * the event system, and hasSelection_ is set when OnSelect arrives.
 */
#include "platform/ui/Selectable.h"

#include "platform/data/Registry.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiState.h"

namespace eng {

bool Selectable::IsInteractable() const {
  return interactable && gameObject() && CanvasGroup::GroupsAllowInteraction(gameObject());
}

// A request made while the event system is already changing its selection is dropped, not queued.
void Selectable::Select() {
  EventSystem* es = EventSystem::current.Get();
  if (!es || es->alreadySelecting()) return;
  es->SetSelectedGameObject(gameObject());
}

// The order of the tests is the priority: a control that is hovered, selected and held down
// reports Pressed, and a disabled one reports Disabled whatever its flags say.
SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (isPointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (isPointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

// Direct writes to `interactable` or `colors` do not repaint by themselves; the tint follows at
// the next CanvasUpdate.
void Selectable::OnEnable() { ui::RegisterController(this, ui::kCanvasElement); }

// The flags are cleared here rather than left to later up, exit or deselect events, so the control
// does not come back looking pressed or hovered. The closing CanvasUpdate then paints it without
// them.
void Selectable::OnDisable() {
  ui::UnregisterController(this);
  isPointerDown_ = isPointerInside_ = false;
  hasSelection_ = false;
  // Clears the selection only when it is this object, leaving another control's selection alone.
  if (EventSystem* es = EventSystem::current.Get(); es && es->currentSelectedGameObject() == gameObject())
    es->SetSelectedGameObject(nullptr);
  CanvasUpdate();
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  // Selection happens on press, so a click handler reads the clicked object as selected.
  if (IsInteractable()) Select();
  // Set even when the control is not interactable; currentSelectionState tests Disabled first, so
  // the press does not show.
  isPointerDown_ = true;
  CanvasUpdate();
}

void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  isPointerDown_ = false;
  CanvasUpdate();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  isPointerInside_ = true;
  CanvasUpdate();
}

void Selectable::OnPointerExit(PointerEventData&) {
  isPointerInside_ = false;
  CanvasUpdate();
}

void Selectable::OnSelect(BaseEventData&) {
  hasSelection_ = true;
  CanvasUpdate();
}

void Selectable::OnDeselect(BaseEventData&) {
  hasSelection_ = false;
  CanvasUpdate();
}

void Selectable::CanvasUpdate() {
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  // White removes a tint left from before the transition was changed.
  if (transition != SelectableTransition::ColorTint) {
    g->tint = Color::white();
    return;
  }
  Color c = colors.normalColor;
  switch (currentSelectionState()) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  float m = colors.colorMultiplier;
  // The multiplier scales alpha as well, and clamping caps the result: 0.784 with a multiplier of
  // 2 becomes 1.
  g->tint = {Mathf::Clamp01(c.r * m), Mathf::Clamp01(c.g * m), Mathf::Clamp01(c.b * m), Mathf::Clamp01(c.a * m)};
}

REGISTER_ENUM(SelectableTransition, {{"None", SelectableTransition::None},
                                     {"ColorTint", SelectableTransition::ColorTint},
                                     {"SpriteSwap", SelectableTransition::SpriteSwap},
                                     {"Animation", SelectableTransition::Animation}});
REGISTER_STRUCT(ColorBlock)
    .field("normalColor", &ColorBlock::normalColor)
    .field("highlightedColor", &ColorBlock::highlightedColor)
    .field("pressedColor", &ColorBlock::pressedColor)
    .field("selectedColor", &ColorBlock::selectedColor)
    .field("disabledColor", &ColorBlock::disabledColor)
    .field("colorMultiplier", &ColorBlock::colorMultiplier)
    .field("fadeDuration", &ColorBlock::fadeDuration);

REGISTER_COMPONENT(Selectable)
    .field("interactable", &Selectable::interactable)
    .field("transition", &Selectable::transition)
    .field("targetGraphic", &Selectable::targetGraphic)
    .field("colors", &Selectable::colors)
    .op("Select", &Selectable::Select);

}  // namespace eng
