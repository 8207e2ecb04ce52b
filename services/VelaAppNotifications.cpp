#include "services/VelaAppNotifications.h"

#include "platform/data/Registry.h"

#include "platform/core/Random.h"
#include "platform/data/AssetDatabase.h"
#include "platform/sdk/SdkConfig.h"
#include "platform/sdk/notifications/LocalNotifications.h"

void VelaAppNotifications::OnApplicationFocus(bool focused) {
  if (focused) {
    eng::sdk::LocalNotifications::Initialize(true);
    return;
  }
  AppNotifications* asset = messeges.get();
  if (!asset) asset = eng::Resources::Load<AppNotifications>(AppNotifications::kAssetName);
  if (!asset || asset->Notifications.empty()) return;
  index = eng::Random::Range(0, static_cast<int>(asset->Notifications.size()));
  messege = asset->Notifications[static_cast<size_t>(index)];
  // The title is the game's display name (AddIds.AppName in the ads settings; the same value is
  // kept in the services configuration, which sits below the ads layer).
  eng::sdk::LocalNotifications::Schedule(eng::sdk::SdkConfig::Get().appName, messege, kDelaySeconds, "", "", "");
}

REGISTER_COMPONENT(VelaAppNotifications)
    .field("messeges", &VelaAppNotifications::messeges)
    .field("messege", &VelaAppNotifications::messege)
    .field("index", &VelaAppNotifications::index);
