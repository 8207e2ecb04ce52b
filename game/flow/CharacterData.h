#pragma once
// One character of the slot board: its card sprites, its animation and its sound loop.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/data/Asset.h"
#include "platform/render/Sprite.h"
#include "platform/timeline/AnimatorController.h"

class CharacterData : public eng::Asset {
  VOSTREL_ASSET(CharacterData)

  std::shared_ptr<eng::Sprite> dragger_Sprite;
  std::shared_ptr<eng::Sprite> _Sprite_Against_Dragger;
  std::shared_ptr<eng::AnimatorController> _animator;
  std::shared_ptr<eng::AudioClip> audioClip;
};
