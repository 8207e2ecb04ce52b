#pragma once
// A slot on the board. A card dropped on an empty slot hides, and the slot takes over its
// animation and sound loop; the slot's panel then mutes it, plays it solo or empties the slot.
#include <memory>

#include "game/flow/Dragger.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"
#include "platform/timeline/AnimatorController.h"
#include "platform/ui/EventHandlers.h"

namespace eng {
class Animator;
class AudioSource;
class Image;
}  // namespace eng

class Dropper : public eng::Component,
                public eng::IDropHandler,
                public eng::IPointerEnterHandler,
                public eng::IPointerExitHandler {
  VOSTREL_COMPONENT(Dropper)

  bool canEndLevel = false;
  eng::Ref<eng::Image> _img;
  eng::Ref<eng::AudioSource> _audioSource;
  std::shared_ptr<eng::AnimatorController> defaultAnimator;
  eng::Ref<eng::Animator> currentAnimator;
  std::shared_ptr<eng::Sprite> default_Sprite;
  std::shared_ptr<eng::Sprite> highlighter_Sprite;
  eng::Ref<eng::GameObject> settingPanel;
  eng::Ref<Dragger> dragger;
  eng::Color defaultColor = eng::Color::white();
  eng::Color mutedColor{0.5f, 0.5f, 0.5f, 1};
  bool currentAudioToggle = true;  // the mute given to the audio source at start

  void Start() override;
  void OnDrop(eng::PointerEventData& e) override;
  void OnPointerEnter(eng::PointerEventData& e) override;
  void OnPointerExit(eng::PointerEventData& e) override;

  // Takes `card` as if it had been dropped here (what a drop does).
  void TakeCard(Dragger* card);
  void AudioMuteStatus(bool status);
  void PauseOneAudio();
  void PauseAllAudioExceptOne();
  void ResetToBack();

  bool muted() const;

 private:
  void ShowSprite(const std::shared_ptr<eng::Sprite>& s);
};
