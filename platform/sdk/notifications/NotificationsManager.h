#pragma once
// The local notifications package's manager object: delivers due notifications while it lives.
#include "platform/core/Component.h"
#include "platform/data/Registry.h"  // transitional: the registering .cpp includes it

namespace eng::sdk {

class NotificationsManager : public Component {
  VOSTREL_COMPONENT(NotificationsManager)
  void Update() override;
};

}  // namespace eng::sdk
