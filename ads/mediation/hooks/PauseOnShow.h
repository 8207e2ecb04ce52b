#pragma once
// On a panel that freezes the game while it is shown: the time scale drops to 0.0001 (not 0, so
// real-time waits and tweens on unscaled time still run) and every sound holds.
#include "platform/core/Component.h"

class PauseOnShow : public eng::Component {
  VOSTREL_COMPONENT(PauseOnShow)

  void OnEnable() override;
  void OnDisable() override;
  // Pauses (saving the time scale) or restores the saved time scale; the audio pause follows.
  void PauseApp(bool state);

  static constexpr float kPausedScale = 0.0001f;
  float savedTimeScale() const { return currentTimeScale; }

 private:
  float currentTimeScale = 0;
  bool paused_ = false;  // a second pause must not save the paused scale over the real one
};
