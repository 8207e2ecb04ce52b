#pragma once
// The reminder texts, a data asset of the app ("type": "AppNotifications", named "Notifications").
#include <string>
#include <vector>

#include "platform/data/Asset.h"

class AppNotifications : public eng::Asset {
  VOSTREL_ASSET(AppNotifications)

  static constexpr const char* kAssetName = "Notifications";
  std::vector<std::string> Notifications;
};
