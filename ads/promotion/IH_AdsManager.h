#pragma once
// The registry of the in-house placements on the persistent ads object: six named slots. It
// fills the ads layer's in-house hooks on its Awake, so the facade reaches the placements by slot.
#include <vector>

#include "ads/promotion/CrossPromoController.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class IH_AdsManager : public eng::Component {
  VOSTREL_COMPONENT(IH_AdsManager)

  static eng::Ref<IH_AdsManager> instance;
  static IH_AdsManager* Instance() { return instance.Get(); }

  eng::Ref<CrossPromoController> Big;
  eng::Ref<CrossPromoController> Native;
  eng::Ref<CrossPromoController> TopBanner;
  eng::Ref<CrossPromoController> SmartBanner;
  eng::Ref<CrossPromoController> InHouseAd;
  eng::Ref<CrossPromoController> Icon;
  std::vector<eng::Ref<CrossPromoController>> promoControllers;

  void Awake() override;
  void OnDestroy() override;

  // The placement's ShowAd / HideInhouseAd; nothing for none or a destroyed one.
  static void ShowInHouseAd(CrossPromoController* crossPromo);
  static void HideInHouseAd(CrossPromoController* crossPromo);
  // Destroys every registered placement's object now and empties the list.
  void DestroyCrossPromo();

 private:
  void GetAllCrossPromoInToList();
  CrossPromoController* Slot(int s) const;
};
