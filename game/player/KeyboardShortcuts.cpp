/*
 * Polls key presses once per frame and forwards them to buttons found through the UI manager or
 * set in the scene. Without a UI manager no key works. Escape is the exception to pressing
 * buttons: with the pause panel showing it calls Resume directly.
 */
#include "game/player/KeyboardShortcuts.h"

#include "platform/data/Registry.h"

#include "game/flow/UIManager.h"
#include "game/interaction/ActionBtn.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"

using namespace eng;

namespace {
// activeInHierarchy also covers hidden parents, so a button on a hidden panel ignores its key.
void PressContextButton(ActionBtn* b) {
  if (!b || !b->gameObject()->activeInHierarchy()) return;
  if (Button* button = b->GetComponent<Button>()) button->Press();
}
}  // namespace

void KeyboardShortcuts::Update() {
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  if (Input::GetKeyDown(KeyCode::E)) PressContextButton(ui->itemPickDropBtn.Get());
  if (Input::GetKeyDown(KeyCode::Q)) PressContextButton(ui->trashbinPickAndDropBtn.Get());
  GameObject* paused = ui->pausePanel.Get();
  if (Input::GetKeyDown(KeyCode::H) && !(paused && paused->activeInHierarchy()))
    if (Button* b = hintButton.Get())
      if (b->gameObject()->activeInHierarchy()) b->Press();
  if (Input::GetKeyDown(KeyCode::Escape)) {
    GameObject* panel = ui->pausePanel.Get();
    if (panel && panel->activeInHierarchy())
      ui->Resume();
    else if (Button* b = pauseButton.Get())
      b->Press();
  }
}

REGISTER_COMPONENT(KeyboardShortcuts)
    .field("pauseButton", &KeyboardShortcuts::pauseButton)
    .field("hintButton", &KeyboardShortcuts::hintButton);
