/*
 * Registers the marker component by type name, with nothing to fill.
 */
#include "game/flow/Mail.h"

#include "platform/data/Registry.h"

REGISTER_COMPONENT(Mail);
