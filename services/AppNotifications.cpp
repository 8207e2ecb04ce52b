#include "services/AppNotifications.h"

REGISTER_ASSET(AppNotifications).field("Notifications", &AppNotifications::Notifications);
