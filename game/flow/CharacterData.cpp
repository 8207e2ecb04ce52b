/*
 * Registers the character asset and its four fields under the names asset data uses to fill them.
 */
#include "game/flow/CharacterData.h"
#include "platform/data/Registry.h"

REGISTER_ASSET(CharacterData)
    .field("dragger_Sprite", &CharacterData::dragger_Sprite)
    .field("_Sprite_Against_Dragger", &CharacterData::_Sprite_Against_Dragger)
    .field("_animator", &CharacterData::_animator)
    .field("audioClip", &CharacterData::audioClip);
