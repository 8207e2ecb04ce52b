/*
 * Registers the record's two fields by name with the data registry.
 */
#include "game/flow/GameData.h"

#include "platform/data/Registry.h"

REGISTER_STRUCT(GameData)
    .field("Cash", &GameData::Cash)
    .field("selectedLanguageIndex", &GameData::selectedLanguageIndex);
