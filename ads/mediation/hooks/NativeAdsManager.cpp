/*
 * Polls two one-shot watches every frame and hides the matching in-house ad when it appears;
 * Reset() starts the timer that drops both.
 */
#include "ads/mediation/hooks/NativeAdsManager.h"

#include "ads/mediation/Adds.h"
#include "ads/mediation/InHouseHooks.h"
#include "platform/data/Registry.h"

eng::Ref<NativeAdsManager> NativeAdsManager::instance;

void NativeAdsManager::Awake() {
  // The first live instance keeps the slot; a later one does not replace it.
  if (!Instance()) instance = this;
}

void NativeAdsManager::Update() {
  if (CheckBanner) {
    Adds* a = Adds::Instance();
    if (a && a->Banner == Adds::BannerType::None && InHouseHooks::IsWindowActive(InHouseSlot::SmartBanner)) {
      InHouseHooks::HideInHouseAd(InHouseSlot::SmartBanner);
      CheckBanner = false;
    }
  }
  if (CheckNative &&
      (InHouseHooks::IsWindowActive(InHouseSlot::Native) || InHouseHooks::IsShowing(InHouseSlot::Native))) {
    InHouseHooks::HideInHouseAd(InHouseSlot::Native);
    CheckNative = false;
  }
}

void NativeAdsManager::Reset() {
  // Without this stop, closes at 0 s and 3 s would end the second watch at 5 s instead of 8 s.
  if (co) StopRoutine(co);
  co = StartRoutine(ClearAfter());
}

eng::Routine NativeAdsManager::ClearAfter() {
  co_await eng::WaitForSecondsRealtime(kWatchSeconds);
  CheckBanner = false;
  CheckNative = false;
}

REGISTER_COMPONENT(NativeAdsManager)
    .field("CheckBanner", &NativeAdsManager::CheckBanner)
    .field("CheckNative", &NativeAdsManager::CheckNative)
    .op("Reset", &NativeAdsManager::Reset);
