#pragma once
// Base of the controls a pointer can operate (buttons, toggles, sliders, scroll bars): the
// interactable switch, selection by the event system, and the colour tint of its target graphic
// for normal, hovered, pressed, selected and disabled states.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/CanvasUpdate.h"
#include "platform/ui/EventHandlers.h"

namespace eng {

class Graphic;

enum class SelectableTransition { None, ColorTint, SpriteSwap, Animation };

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.961f, 0.961f, 0.961f, 1};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color selectedColor{0.961f, 0.961f, 0.961f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;  // kept for scene data; the tint changes at once
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public ICanvasElement {
  VOSTREL_COMPONENT(Selectable)

  bool interactable = true;
  SelectableTransition transition = SelectableTransition::ColorTint;
  Ref<Graphic> targetGraphic;  // defaults to the graphic on the same object
  ColorBlock colors;

  // interactable, and every canvas group above allows interaction.
  bool IsInteractable() const;
  void SetInteractable(bool on) { interactable = on; }
  // Makes this the event system's selected object.
  void Select();
  SelectionState currentSelectionState() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void CanvasUpdate() override;

 protected:
  bool isPointerInside_ = false;
  bool isPointerDown_ = false;
  bool hasSelection_ = false;
};

}  // namespace eng
