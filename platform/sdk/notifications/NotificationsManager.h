#pragma once
// The local notifications package's manager object: delivers due notifications while it lives.
#include "platform/core/Component.h"

namespace eng::sdk {

class NotificationsManager : public Component {
  VOSTREL_COMPONENT(NotificationsManager)
  void Update() override;
};

}  // namespace eng::sdk
