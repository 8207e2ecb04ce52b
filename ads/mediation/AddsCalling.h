#pragma once
// The one place the game asks for ads: eligibility (switches, first-run miss count, half rate,
// app-open restrictions), the two networks in the configured order, the in-house fallback, the
// time scale around ads, rewards, app-open ads on resume, and the store and policy pages.
// Lives on the persistent ads object; the adapters are found through AdNetworks.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/mediation/AdNetworks.h"
#include "ads/mediation/IAdsInterface.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

class AddsCalling : public eng::Component {
  VOSTREL_COMPONENT(AddsCalling)

  static eng::Ref<AddsCalling> instance;
  static AddsCalling* Instance() { return instance.Get(); }

  // The pending reward callback of the current rewarded request.
  static std::function<void()> Reward;

  // onGamePaused: raised with the pause state when the app is paused or resumed. Subscribing
  // and unsubscribing may happen from any thread (a compare-and-swap on the list).
  using PauseHandler = std::function<void(bool)>;
  static int SubscribeGamePaused(PauseHandler h);
  static void UnsubscribeGamePaused(int id);
  static void RaiseGamePaused(bool isPaused);

  static constexpr const char* TestAppId = "ca-app-pub-3940256099942544~3347511713";

  bool ShowFailOverBanner = true;
  bool CanShowNativeAd = false;
  // Seconds of real time after resume before the app-open attempt.
  float appOpenDelay = 0.25f;

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool isPaused) override;

  // Interstitial with the eligibility rules, no prompt.
  void ShowAds();
  // Interstitial behind the loading prompt (`time` s of real time), stopping the game's time
  // around it when `ConsiderTime`.
  void ShowAdsWithADLoading(float time, bool ConsiderTime);
  // Interstitial without eligibility counting.
  void ShowInAppsAdds();
  // Rewarded request; `m_Reward` (may be empty) replaces the pending callback.
  void ShowRewardedAds(std::function<void()> m_Reward = {});
  // Runs and clears the pending reward callback (the adapters' reward events).
  static void ClaimReward();
  // Network banner by preference.
  void ShowBanner();
  // Starts the in-house banner routine on the facade.
  void ShowInHouseBanner();
  // The in-house banner routine itself (an adapter starts it on the facade when both fail).
  eng::Routine ShowingInHouseBanner();
  // Hides every banner: both networks', then the in-house ones.
  static void HideBanner();
  // Hides banners, the native panel and every in-house placement.
  static void HideAllAds();
  // In-house native panel, when the scene wants one and ads are allowed.
  void ShowNativeAd();
  // The native routine without the checks.
  void ShowNativeInhouseAd();
  static void HideNativeBanner();
  // Full-screen in-house ad.
  void InHouseAds();
  static bool InhouseDisabled();
  // App-open attempt.
  void ShowAppOpenAd();
  // Schedules an app-open attempt after `appOpenDelay` s of real time.
  void ShowGamePausedAppOpen();
  bool CanShowAppOpenAd() const;
  // Blocks app-open ads (and hides the in-house app-open panel).
  void RestrictAppOpen();
  // Blocks app-open ads and allows them again 2 s of game time after the last such call.
  void RestrictAppOpenOnClickedEvents();
  void AppOpenState(bool status);
  void AssignAdNetwork();
  // Eligibility of an interstitial request; advances the counters.
  bool CanShowInterstitialAd();
  // The game's store page (with the time-scale lift).
  void ShowRating();
  void MoreGames();
  void OpenPrivacyPolicy(std::string url);
  // The native rating dialog.
  void ShowNativeRating();
  // A routine that calls `m_Function` at once and then every `Delay` s of real time while less
  // than `duration` s have passed.
  static eng::Routine RunFunctionForDuration(std::function<void()> m_Function, float duration, float Delay);
  void RateAtAppstore() {}
  void MoreGamesNative() {}
  void RateHere() {}

  // The dialog behind ShowNativeRating: PopupView's rate prompt (tests replace it); empty: a log line.
  static std::function<void()> nativeRatingDialog;

  // [SECTION] read by the scenario runner and tests
  static int callCountNow() { return callCount; }
  static void ResetCounters() { callCount = 0; }
  bool canShowAppOpenNow() const { return CanShowAppOpen; }
  float heldTimeScale() const { return CurrentTime; }
  bool timeHeld() const { return timeHolds > 0; }
  const std::string& lastRequest() const { return lastRequest_; }
  const std::string& lastOutcome() const { return lastOutcome_; }
  const std::string& bannerState() const { return bannerState_; }
  int requestCount() const { return requests_; }
  IAdNetwork* firstAdNetwork() const { return FirstAdNetwork; }
  IAdNetwork* secondAdNetwork() const { return SecondAdNetwork; }

 private:
  void InterstitialAds();
  bool InHouseFullScreen();  // InHouseAds, telling whether a placement showed
  void StopTheTime();
  void ResumeTheTime();
  void AdAnalytics(const std::string& AdType);
  eng::Routine AdLoadingRoutine(float time, bool ConsiderTime);
  eng::Routine NativeRoutine();
  eng::Routine AppOpenRoutine();
  eng::Routine ReEnableAppOpen();
  eng::Routine SetTime();
  void Note(std::string request, std::string outcome);

  bool CanShowAppOpen = true;
  eng::RoutineHandle AppOpenCoroutine;
  IAdNetwork* FirstAdNetwork = nullptr;
  IAdNetwork* SecondAdNetwork = nullptr;
  static int callCount;
  float CurrentTime = 1.0f;
  eng::RoutineHandle RestrictAppOpenCoroutine;
  int timeHolds = 0;  // loading routines holding the time stopped
  int promptHolds = 0;
  std::string lastRequest_, lastOutcome_, bannerState_ = "none";
  int requests_ = 0;
};
