#pragma once
// The AppLovin MAX network adapter: starts the SDK 3 s of real time after its first frame with
// the packaged SDK key, loads and shows interstitial and rewarded ads for the unit ids of AddIds
// (read at each call, so remote ids take effect at the next load), creates, sizes, shows and
// destroys the top banner, reloads after every full-screen ad, and feeds the SDK's events back
// into the facade (reward, banner failover, click restriction). Lives on the persistent ads object.
#include <string>

#include "ads/mediation/AdNetworks.h"
#include "ads/mediation/AdapterSupport.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

class AppLovinAdsManager : public eng::Component, public IAdNetwork {
  VOSTREL_COMPONENT(AppLovinAdsManager)

  static eng::Ref<AppLovinAdsManager> instance;
  static AppLovinAdsManager* Instance() { return instance.Get(); }

  bool ShowDebug = false;
  // Read by the in-house native panel; nothing in the system sets it.
  bool IsNativeBannerShowing = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The SDK has an interstitial ready for AddIds::AppLovinInterstitialId.
  bool IsInterstitialLoaded() override;
  // Shows it if ready (no placement, no custom data).
  void ShowInterstitial() override;
  // The SDK has a rewarded ad ready for AddIds::AppLovinRVId.
  bool IsRewardedLoaded() override;
  // Shows it if ready.
  void ShowRewarded() override;
  // Asks the SDK for an interstitial unless one is ready.
  void LoadInterstitial();
  // Asks the SDK for a rewarded ad unless one is ready.
  void LoadRewardedAd();
  // Stops the running load routine, if any, and starts a new one.
  void LoadAds() override;
  // Hides every banner, then creates, sizes and shows this network's top banner.
  void ShowBanner() override;
  // Destroys the banner of AddIds::AppLovinBannerId.
  void HideBanner() override;
  // Moves the banner to the top centre again.
  void UpdateBannerPos();
  // Subscribe the event handlers; the latter two also start the first load.
  void InitializeBanner();
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  // The SDK's mediation debugger.
  void OpenDebugger();
  // Releases what nothing uses any more (the engine keeps no collectable garbage).
  void ClearMemory();
  // Writes `str` to the log when ShowDebug is set.
  void Logger(const std::string& str);

  // [SECTION] read by the scenario runner and tests
  const AdapterEventLog& eventLog() const { return log_; }
  bool startupWaiting() const { return static_cast<bool>(InitializationCoroutine); }
  bool loadRoutineRunning() const;
  int loadRoutinesStarted() const { return loadRoutines_; }
  int rewardsPaid() const { return rewardsPaid_; }
  int rewardsRefused() const { return rewardsRefused_; }

 private:
  eng::Routine Init();
  eng::Routine LoadRoutine();
  void OnSdkInitialized();
  void Note(const std::string& event);

  eng::RoutineHandle LoadingCoroutine;
  eng::RoutineHandle InitializationCoroutine;
  AdapterSubscriptions initSub_, interSubs_, rewardedSubs_, bannerSubs_;
  AdapterEventLog log_;
  int loadRoutines_ = 0;
  // Reward events of the current show: one pays, a repeat of it does not.
  bool rewardOpen_ = false;
  int rewardsPaid_ = 0, rewardsRefused_ = 0;
};
