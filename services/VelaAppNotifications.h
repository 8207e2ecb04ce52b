#pragma once
// A reminder notification whenever the player leaves the app (3 hours later, one of the texts
// of the "Notifications" asset drawn at random); coming back cancels it.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "services/AppNotifications.h"

class VelaAppNotifications : public eng::Component {
  VOSTREL_COMPONENT(VelaAppNotifications)

  static constexpr double kDelaySeconds = 180 * 60;

  std::shared_ptr<AppNotifications> messeges;  // loaded on first need when empty
  std::string messege;                         // the last chosen text
  int index = 0;                               // its position

  void OnApplicationFocus(bool focused) override;
};
