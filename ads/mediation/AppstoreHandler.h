#pragma once
// The store-page handler the AppLovin banner reaches when it collapses; made on first read.
#include <string>
#include <vector>

#include "ads/mediation/Singleton.h"
#include "platform/core/Component.h"

class AppstoreHandler : public Singleton<AppstoreHandler> {
  VOSTREL_COMPONENT(AppstoreHandler)

  // Logs that the store page was closed.
  void appstoreClosed();
  // Turns the screen to landscape left.
  void ResetTheScreen();
  // Nothing to reset on this platform.
  void ResetBannerAndOrientation() {}
  // No in-app store sheet on this platform: opens the app's store page in the browser.
  void openAppInStore(std::string appID);

 private:
  std::vector<std::string> splitarray;
  std::string version;
};
