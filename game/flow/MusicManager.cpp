/*
 * Plays the button click for any caller. PlayClick finds the live manager through instance, set in
 * Awake, and BtnClickSound plays the clip on its button source.
 */
#include "game/flow/MusicManager.h"

#include "platform/data/Registry.h"

#include "platform/core/Log.h"

eng::Ref<MusicManager> MusicManager::instance;

void MusicManager::Awake() { instance = this; }

void MusicManager::BtnClickSound() {
  eng::AudioSource* src = BtnAudioSource.Get();
  // Both the source and the clip come from scene data, so either may be unset; the press then goes
  // on without sound.
  if (!src || !btnClick_SFX) {
    eng::Log::Error("MusicManager: no button source or click clip");
    return;
  }
  src->PlayOneShot(btnClick_SFX);
}

// Being static, it spares callers the null check on Instance().
void MusicManager::PlayClick() {
  if (MusicManager* m = Instance()) m->BtnClickSound();
  else eng::Log::Error("MusicManager: no music manager in the loaded scenes");
}

REGISTER_COMPONENT(MusicManager)
    .field("btnClick_SFX", &MusicManager::btnClick_SFX)
    .field("BtnAudioSource", &MusicManager::BtnAudioSource)
    .field("BGAudioSource", &MusicManager::BGAudioSource)
    .field("musicStatus", &MusicManager::musicStatus)
    .field("soundStatus", &MusicManager::soundStatus)
    .op("BtnClickSound", &MusicManager::BtnClickSound);
