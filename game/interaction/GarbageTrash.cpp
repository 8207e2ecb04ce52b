/*
 * Registers the component with no fields or operations to expose.
 */
#include "game/interaction/GarbageTrash.h"

#include "platform/data/Registry.h"

REGISTER_COMPONENT(GarbageTrash);
