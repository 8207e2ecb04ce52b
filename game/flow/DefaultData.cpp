#include "game/flow/DefaultData.h"

REGISTER_ASSET(DefaultData).field("Default", &DefaultData::Default);
