/*
 * Hides the banners when its object is disabled, if ads are on and the banner type is None.
 */
#include "ads/mediation/hooks/TimelineAdsController.h"

#include "ads/mediation/Adds.h"
#include "ads/mediation/AddsCalling.h"
#include "platform/data/Registry.h"

void TimelineAdsController::OnDisable() {
  Adds* a = Adds::Instance();
  if (!Adds::AdsOff() && a && a->Banner == Adds::BannerType::None) AddsCalling::HideBanner();
}

REGISTER_COMPONENT(TimelineAdsController);
