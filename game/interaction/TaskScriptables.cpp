#include "game/interaction/TaskScriptables.h"

REGISTER_ASSET(TaskScriptables)
    .field("taskDescription", &TaskScriptables::taskDescription)
    .field("taskMainEnum", &TaskScriptables::taskMainEnum);
