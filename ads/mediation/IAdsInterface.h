#pragma once
// The contract both network adapters implement; the facade asks them in the configured order.
class IAdsInterface {
 public:
  virtual ~IAdsInterface() = default;
  // The network has an interstitial ready.
  virtual bool IsInterstitialLoaded() = 0;
  // Shows the interstitial if one is ready, else does nothing.
  virtual void ShowInterstitial() = 0;
  // The network has a rewarded ad ready.
  virtual bool IsRewardedLoaded() = 0;
  // Shows the rewarded ad if one is ready, else does nothing.
  virtual void ShowRewarded() = 0;
};
