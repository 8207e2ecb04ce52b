#pragma once
// The two audio sources of the game (button and effect sounds; background music) and the
// button click. The settings switches mute the sources; the mutes last as long as they do.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class MusicManager : public eng::Component {
  VOSTREL_COMPONENT(MusicManager)

  static eng::Ref<MusicManager> instance;
  // The last created music manager (empty when none is alive).
  static MusicManager* Instance() { return instance.Get(); }

  std::shared_ptr<eng::AudioClip> btnClick_SFX;  // the button click
  eng::Ref<eng::AudioSource> BtnAudioSource;     // button and effect sounds
  eng::Ref<eng::AudioSource> BGAudioSource;      // background music
  bool musicStatus = true;  // kept for scene data; the mute lives on the sources
  bool soundStatus = true;  // kept for scene data; the mute lives on the sources

  void Awake() override;

  // Plays the click once on BtnAudioSource, over whatever plays there already.
  void BtnClickSound();
  // The same from anywhere: nothing (and an error line) when there is no live manager.
  static void PlayClick();
};
