#include "game/interaction/GarbageTrash.h"

REGISTER_COMPONENT(GarbageTrash);
