#pragma once
// Desktop keys for the level's on-screen controls: E presses the first context button, Q the
// second, H the hint button, Esc the pause button (or resumes when paused). A key press goes through the button, so
// it does exactly what a click would, and nothing while the button is hidden or disabled.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace eng {
class Button;
}

class KeyboardShortcuts : public eng::Component {
  VOSTREL_COMPONENT(KeyboardShortcuts)

  eng::Ref<eng::Button> pauseButton;  // pressed by Esc while the game runs
  eng::Ref<eng::Button> hintButton;   // pressed by H while the game runs

  void Update() override;
};
