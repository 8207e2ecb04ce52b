/*
 * Hands each store-page request to a platform service (log, screen or link opener) and registers
 * the operations under their names.
 */
#include "ads/mediation/AppstoreHandler.h"
#include "platform/data/Registry.h"

#include "ads/mediation/AddIds.h"
#include "platform/core/Log.h"
#include "platform/device/OpenLink.h"
#include "platform/net/Url.h"
#include "platform/ui/Screen.h"

void AppstoreHandler::appstoreClosed() { eng::Log::Info("AppstoreHandler:: Appstore closed."); }

void AppstoreHandler::ResetTheScreen() { eng::Screen::SetOrientation(eng::ScreenOrientation::LandscapeLeft); }

void AppstoreHandler::openAppInStore(std::string appID) {
  // An empty id is dropped, so no store link without an app in its query is opened.
  if (appID.empty()) return;
  eng::OpenLink::Open(eng::Url::WithQuery(AddIds::StoreUrl, {{"id", appID}}));
}

REGISTER_COMPONENT(AppstoreHandler)
    .op("appstoreClosed", &AppstoreHandler::appstoreClosed)
    .op("ResetTheScreen", &AppstoreHandler::ResetTheScreen)
    .op("ResetBannerAndOrientation", &AppstoreHandler::ResetBannerAndOrientation)
    .op("openAppInStore", &AppstoreHandler::openAppInStore);
