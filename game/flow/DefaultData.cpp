/*
 * Registers the default-record asset so its `Default` field can be filled from data.
 */
#include "game/flow/DefaultData.h"

#include "platform/data/Registry.h"

REGISTER_ASSET(DefaultData).field("Default", &DefaultData::Default);
