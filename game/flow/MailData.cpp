/*
 * Registers the mail's texts and picture by name, so asset data can fill them.
 */
#include "game/flow/MailData.h"

#include "platform/data/Registry.h"

REGISTER_ASSET(MailData)
    .field("clientHeader", &MailData::clientHeader)
    .field("clientName", &MailData::clientName)
    .field("msgTime", &MailData::msgTime)
    .field("shortDesc", &MailData::shortDesc)
    .field("longDesc", &MailData::longDesc)
    .field("sp", &MailData::sp);
