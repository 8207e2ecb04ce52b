/*
 * Registers the consent component, which does nothing when it starts.
 */
#include "services/GDPRScript.h"

#include "platform/data/Registry.h"

REGISTER_COMPONENT(GDPRScript);
