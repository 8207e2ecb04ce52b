/*
 * Makes a hint group's task kind, outlines and markers readable from scene data.
 */
#include "game/interaction/Hints_Data.h"

#include "platform/data/Registry.h"

REGISTER_STRUCT(Hints_Data)
    .field("taskMainEnum", &Hints_Data::taskMainEnum)
    .field("outline", &Hints_Data::outline)
    .field("hints", &Hints_Data::hints);
