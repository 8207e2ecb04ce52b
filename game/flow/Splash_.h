#pragma once
// The splash screen: after `delay` seconds of game time it opens the main menu directly,
// without the loader and its panel.
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class Splash_ : public eng::Component {
  VOSTREL_COMPONENT(Splash_)

  static constexpr const char* kNextScene = "MainMenu";

  float delay = 10;  // seconds of game time

  void Start() override;

 private:
  eng::Routine WaitAndOpenMenu();
};
