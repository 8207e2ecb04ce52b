/*
 * Turns each component Update into one LocalNotifications::Poll call, which delivers the
 * notifications now due.
 */
#include "platform/sdk/notifications/NotificationsManager.h"

#include "platform/data/Registry.h"

#include "platform/sdk/notifications/LocalNotifications.h"

namespace eng::sdk {

void NotificationsManager::Update() { LocalNotifications::Poll(); }

REGISTER_COMPONENT(NotificationsManager);

}  // namespace eng::sdk
