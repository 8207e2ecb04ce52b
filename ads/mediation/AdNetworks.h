#pragma once
// How the facade and the remote configuration find the two network adapters. Each adapter is a
// single-instance component: in its Awake it registers itself here (when no live one is
// registered yet), and every lookup goes through its generation-checked handle, so a destroyed
// adapter reads as absent. Lookups never cache across scenes.
//
//   void AppLovinAdsManager::Awake() {
//     if (!AdNetworks::Get(AdNetwork::AppLovin)) AdNetworks::Register(AdNetwork::AppLovin, this, this);
//   }
#include "ads/mediation/IAdsInterface.h"
#include "platform/core/Component.h"

enum class AdNetwork { AppLovin, LevelPlay };

// What the facade calls on an adapter beyond the four ad operations.
class IAdNetwork : public IAdsInterface {
 public:
  // Asks the network to load its interstitial and rewarded ads again.
  virtual void LoadAds() = 0;
  // Shows the network banner; the adapter hides the other banners first and handles failover.
  virtual void ShowBanner() = 0;
  // Hides the network banner.
  virtual void HideBanner() = 0;
};

class AdNetworks {
 public:
  // Registers `network` (living on `owner`) as the single adapter of `which`; replaces any.
  static void Register(AdNetwork which, eng::Component* owner, IAdNetwork* network);
  // Drops the registration of `which` if it is `network` (an adapter's OnDestroy).
  static void Unregister(AdNetwork which, IAdNetwork* network);
  // The live adapter of `which`, or nullptr when none is registered or it was destroyed.
  static IAdNetwork* Get(AdNetwork which);
  // The network's name as the log writes it ("AppLovin", "LevelPlay").
  static const char* Name(AdNetwork which);
  // Forgets both adapters (tests).
  static void Clear();
};
