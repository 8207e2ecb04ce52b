/*
 * Pauses game time and audio while enabled, and puts the saved time scale back on disable.
 */
#include "ads/mediation/hooks/PauseOnShow.h"

#include "platform/audio/AudioListener.h"
#include "platform/core/Time.h"
#include "platform/data/Registry.h"

void PauseOnShow::OnEnable() { PauseApp(true); }

void PauseOnShow::OnDisable() {
  eng::AudioListener::SetPause(false);
  // If PauseApp(false) already ran, the saved scale may be out of date, so it is not written
  // again.
  if (paused_) eng::Time::timeScale = currentTimeScale;
  paused_ = false;
}

void PauseOnShow::PauseApp(bool state) {
  eng::AudioListener::SetPause(state);
  if (state) {
    if (!paused_) currentTimeScale = eng::Time::timeScale;
    paused_ = true;
    eng::Time::timeScale = kPausedScale;
  } else {
    if (paused_) eng::Time::timeScale = currentTimeScale;
    paused_ = false;
  }
}

REGISTER_COMPONENT(PauseOnShow).op("PauseApp", &PauseOnShow::PauseApp);
