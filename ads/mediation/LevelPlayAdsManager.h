#pragma once
// The ironSource LevelPlay network adapter: waits for the remote ad configuration (or 2 s of real
// time without one) so the app key can come from it, sets two mediation flags, runs the SDK's
// integration check and starts the SDK; loads and shows interstitial and rewarded ads, loads the
// top banner in the size the banner type asks for, forwards the app's pause state, reloads after
// every full-screen ad, and feeds the SDK's events back into the facade. Lives on the persistent
// ads object.
#include <string>

#include "ads/mediation/AdNetworks.h"
#include "ads/mediation/AdapterSupport.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

class LevelPlayAdsManager : public eng::Component, public IAdNetwork {
  VOSTREL_COMPONENT(LevelPlayAdsManager)

  static eng::Ref<LevelPlayAdsManager> instance;
  static LevelPlayAdsManager* Instance() { return instance.Get(); }

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The SDK has an interstitial ready.
  bool IsInterstitialLoaded() override;
  // Shows it if ready.
  void ShowInterstitial() override;
  // The SDK has a rewarded video available.
  bool IsRewardedLoaded() override;
  // Shows it if available.
  void ShowRewarded() override;
  // Stops the running load routine, if any, and starts a new one.
  void LoadAds() override;
  // Hides every banner, then loads this network's top banner (shown once loaded).
  void ShowBanner() override;
  // Destroys the banner.
  void HideBanner() override;
  // Tells the SDK whether the app is paused (the facade's onGamePaused).
  void OnAplicationPaused(bool isPaused);
  // The SDK's integration check.
  void Validate_IronSource();
  void ClearMemory();
  // Cancels a pending timed call of itself, then ShowBanner().
  void InvokeBannerAgain();
  void RepairTheLevelPlayBanner() {}

  // [SECTION] read by the scenario runner and tests
  const AdapterEventLog& eventLog() const { return log_; }
  bool sdkStarted() const { return sdkStarted_; }
  bool loadRoutineRunning() const;
  int loadRoutinesStarted() const { return loadRoutines_; }
  int rewardsPaid() const { return rewardsPaid_; }
  int rewardsRefused() const { return rewardsRefused_; }

 private:
  eng::Routine StartSdk();
  eng::Routine LoadRoutine();
  void SubscribeHandlers();
  void Note(const std::string& event, const std::string& detail);

  eng::RoutineHandle LoadingCoroutine;
  int pauseSubscription_ = 0;
  AdapterSubscriptions subs_;
  AdapterEventLog log_;
  bool sdkStarted_ = false;
  int loadRoutines_ = 0;
  bool rewardOpen_ = false;
  int rewardsPaid_ = 0, rewardsRefused_ = 0;
};
