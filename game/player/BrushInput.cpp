/*
 * Combines several input sources into one held state each frame and copies it to the usable
 * brushes. Readiness is worked out first, because it decides both the button's visibility and
 * whether any input counts.
 */
#include "game/player/BrushInput.h"
#include "platform/data/Registry.h"

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"

bool BrushInput::scriptedHold_ = false;

bool BrushInput::ActionHeld() const {
  if (scriptedHold_) return true;
  if (eng::Input::GetKey(eng::KeyCode::Space) || eng::Input::GetMouseButton(0)) return true;
  const eng::HoldButton* b = holdButton.Get();
  return b && b->isHeld();
}

void BrushInput::Update() {
  bool ready = false;
  for (auto& r : brushes)
    if (eng::PaintBrush* b = r.Get()) ready = ready || b->isActiveAndEnabled();
  if (eng::HoldButton* hb = holdButton.Get())
    if (hb->gameObject()->activeSelf() != ready) hb->gameObject()->SetActive(ready);
  const bool held = ready && ActionHeld();
  for (auto& r : brushes)
    if (eng::PaintBrush* b = r.Get()) {
      // A disabled brush is told to stop even while another one paints.
      bool on = held && b->isActiveAndEnabled();
      // SetPainting is called only on a change.
      if (b->painting != on) b->SetPainting(on);
    }
}

REGISTER_COMPONENT(BrushInput)
    .field("brushes", &BrushInput::brushes)
    .field("holdButton", &BrushInput::holdButton);
