/*
 * Registers a row's four references for use in scene data.
 */
#include "game/flow/Mails.h"

#include "platform/data/Registry.h"

REGISTER_STRUCT(Mails)
    .field("mailData", &Mails::mailData)
    .field("highlighters", &Mails::highlighters)
    .field("locks", &Mails::locks)
    .field("lvlBtn", &Mails::lvlBtn);
