/*
 * Keeps the first component to awake as the shared instance and, on start, puts the package's
 * manager under this object before initialising the package.
 */
#include "services/NotificationController.h"
#include "platform/data/Prefab.h"

#include "platform/data/Registry.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/sdk/notifications/LocalNotifications.h"

eng::Ref<NotificationController> NotificationController::instance;

void NotificationController::Awake() {
  // A component that finds the instance taken still runs its own Start.
  if (!instance) instance = this;
}

void NotificationController::Start() {
  if (NotificationsPrefab) eng::Instantiate(NotificationsPrefab, transform());
  eng::sdk::LocalNotifications::Initialize(true);
}

REGISTER_COMPONENT(NotificationController).field("NotificationsPrefab", &NotificationController::NotificationsPrefab);
