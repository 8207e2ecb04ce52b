/*
 * Registers the task list's fields so that data can fill them by name.
 */
#include "game/interaction/TaskList.h"

#include "platform/data/Registry.h"

REGISTER_STRUCT(TaskList)
    .field("allTaskCompletedEvent", &TaskList::allTaskCompletedEvent)
    .field("placeName", &TaskList::placeName)
    .field("subTask", &TaskList::subTask);
