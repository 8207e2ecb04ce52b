/*
 * Ties the native ad, and with banner type None an in-house smart banner, to this component's
 * enabled state; neither handler acts while Adds::AdsOff() holds.
 */
#include "ads/mediation/hooks/NativeAdsController.h"

#include "ads/mediation/Adds.h"
#include "ads/mediation/AddsCalling.h"
#include "ads/mediation/InHouseHooks.h"
#include "ads/mediation/hooks/NativeAdsManager.h"
#include "platform/data/Registry.h"

namespace {
bool BannerNone() {
  Adds* a = Adds::Instance();
  return a && a->Banner == Adds::BannerType::None;
}
}  // namespace

void NativeAdsController::OnEnable() {
  if (Adds::AdsOff()) return;
  AddsCalling* f = AddsCalling::Instance();
  if (f) f->CanShowNativeAd = true;
  // A watch still armed from a recent close would hide the ads about to be shown.
  if (NativeAdsManager* m = NativeAdsManager::Instance()) m->CheckBanner = m->CheckNative = false;
  if (f) f->ShowNativeAd();
  if (BannerNone()) InHouseHooks::ShowInHouseAd(InHouseSlot::SmartBanner);
}

void NativeAdsController::OnDisable() {
  if (Adds::AdsOff()) return;
  if (AddsCalling* f = AddsCalling::Instance()) f->CanShowNativeAd = false;
  NativeAdsManager* m = NativeAdsManager::Instance();
  if (m) m->CheckBanner = m->CheckNative = true;
  AddsCalling::HideNativeBanner();
  if (BannerNone()) InHouseHooks::HideInHouseAd(InHouseSlot::SmartBanner);
  // Starts the timed clear for the watches set above, which would otherwise stay armed.
  if (m) m->Reset();
}

REGISTER_COMPONENT(NativeAdsController);
