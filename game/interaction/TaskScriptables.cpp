/*
 * Registers the asset's description key and task kind for data.
 */
#include "game/interaction/TaskScriptables.h"

#include "platform/data/Registry.h"

REGISTER_ASSET(TaskScriptables)
    .field("taskDescription", &TaskScriptables::taskDescription)
    .field("taskMainEnum", &TaskScriptables::taskMainEnum);
