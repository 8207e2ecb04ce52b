/*
 * Registers the reminder asset type and its list of texts.
 */
#include "services/AppNotifications.h"

#include "platform/data/Registry.h"

REGISTER_ASSET(AppNotifications).field("Notifications", &AppNotifications::Notifications);
