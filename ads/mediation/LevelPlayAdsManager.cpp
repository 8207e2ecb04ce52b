/*
 * Ties the SDK's global events to this component's load routine, reward guard and event log. Awake
 * claims the single instance and registers it as a network; Start runs StartSdk, which subscribes
 * the handlers before it initialises the SDK, and the completion event then starts the first load.
 * A closed ad, a failed show or an unavailable rewarded video leads back to LoadAds, and
 * LoadRoutine is where interstitials and rewarded videos are requested. The flag rewardOpen_ links
 * ShowRewarded to the reward event, so one show pays at most once.
 */
#include "ads/mediation/LevelPlayAdsManager.h"
#include "platform/data/Registry.h"

#include "ads/mediation/AddIds.h"
#include "ads/mediation/Adds.h"
#include "ads/mediation/AddsCalling.h"
#include "ads/mediation/AdsProvider.h"
#include "ads/mediation/DeviceTypeChecker.h"
#include "ads/mediation/InHouseHooks.h"
#include "platform/core/Log.h"
#include "platform/sdk/levelplay/IronSource.h"

eng::Ref<LevelPlayAdsManager> LevelPlayAdsManager::instance;

void LevelPlayAdsManager::Awake() {
  // The first live instance wins: a later one leaves both the pointer and the network entry alone.
  if (instance) return;
  instance = this;
  AdNetworks::Register(AdNetwork::LevelPlay, this, this);
}

void LevelPlayAdsManager::OnEnable() {
  // The stored id doubles as the flag, with 0 for no subscription, so enabling twice does not
  // forward each pause twice.
  if (!pauseSubscription_)
    pauseSubscription_ = AddsCalling::SubscribeGamePaused([this](bool p) { OnAplicationPaused(p); });
}

void LevelPlayAdsManager::OnDisable() {
  if (pauseSubscription_) AddsCalling::UnsubscribeGamePaused(pauseSubscription_);
  pauseSubscription_ = 0;
}

void LevelPlayAdsManager::Start() { StartRoutine(StartSdk()); }

void LevelPlayAdsManager::OnDestroy() {
  // The handlers capture this, so they must not be called once the component is gone.
  subs_.Clear();
  AdNetworks::Unregister(AdNetwork::LevelPlay, this);
  // Only the owner clears the pointer; destroying a duplicate leaves the first instance reachable.
  if (instance.Get() == this) instance = nullptr;
}

// Keeps the bare event name in log_ and sends the name with its detail to the general log; an
// empty detail leaves off the colon.
void LevelPlayAdsManager::Note(const std::string& event, const std::string& detail) {
  log_.Add(event);
  eng::Log::Info("LevelPlay " + event + (detail.empty() ? std::string() : ": " + detail));
}

void LevelPlayAdsManager::OnAplicationPaused(bool isPaused) {
  eng::Log::Info(std::string("LevelPlay: application paused ") + (isPaused ? "True" : "False"));
  IronSource::Agent()->onApplicationPause(isPaused);
}

void LevelPlayAdsManager::Validate_IronSource() { IronSource::Agent()->validateIntegration(); }

// [SECTION] start

eng::Routine LevelPlayAdsManager::StartSdk() {
  // Must come before init: the completion event starts the first load, and it would be missed if
  // nobody listened yet.
  SubscribeHandlers();
  IronSource::Agent()->SetPauseGame(true);
  // With no link there is no configuration to wait for, so a fixed delay stands in. With one, the
  // wait ends when Is_JsonLoaded is set and has no time limit of its own.
  if (AddIds::JsonLink.empty())
    co_await eng::WaitForSecondsRealtime(2);
  else
    co_await eng::WaitUntil([] { return AdsProvider::Is_JsonLoaded; });
  eng::Log::Info("LevelPlay: integration check");
  IronSource::Agent()->validateIntegration();
  // The flags are set ahead of init so that they are in place when the SDK starts.
  IronSource::Agent()->setMetaData("Pangle_COPPA", "0");
  IronSource::Agent()->setMetaData("InMobi_AgeRestricted", "false");
  eng::Log::Info("LevelPlay: plugin version " + IronSource::pluginVersion());
  eng::Log::Info("LevelPlay: starting the SDK");
  // The key is read after the wait, so a value that the configuration brought in is the one used.
  IronSource::Agent()->init(AddIds::LevelPlayAppkey);
  // Says that init was called, not that it finished; the completion event reports that.
  sdkStarted_ = true;
}

void LevelPlayAdsManager::SubscribeHandlers() {
  // A filled list means the handlers are in place. Adding them again would run each handler twice
  // per event.
  if (subs_.size() != 0) return;
  using RV = IronSourceRewardedVideoEvents;
  using IS = IronSourceInterstitialEvents;
  using BN = IronSourceBannerEvents;
  subs_.Add(IronSourceEvents::onSdkInitializationCompletedEvent, [this] {
    Note("SdkInitializationCompleted", "");
    LoadAds();
  });
  subs_.Add(IronSourceEvents::onImpressionDataReadyEvent, [this](IronSourceImpressionData d) {
    Note("ImpressionDataReady", d.adNetwork);
    eng::Log::Info("LevelPlay impression data: " + d.ToString());
  });
  subs_.Add(RV::onAdOpenedEvent, [this](IronSourceAdInfo i) { Note("RewardedVideoOpened", i.ToString()); });
  subs_.Add(RV::onAdClosedEvent, [this](IronSourceAdInfo i) {
    Note("RewardedVideoClosed", i.ToString());
    // A reward may still come after the close (LevelPlay often sends it late): it pays then.
    LoadAds();
  });
  subs_.Add(RV::onAdAvailableEvent, [this](IronSourceAdInfo i) { Note("RewardedVideoAvailable", i.ToString()); });
  subs_.Add(RV::onAdUnavailableEvent, [this] {
    Note("RewardedVideoUnavailable", "");
    LoadAds();
  });
  subs_.Add(RV::onAdShowFailedEvent, [this](IronSourceError e, IronSourceAdInfo) {
    Note("RewardedVideoShowFailed", e.ToString());
    // Nothing was shown, so the pending reward is withdrawn and a reward event arriving after this
    // is refused.
    rewardOpen_ = false;
    LoadAds();
  });
  subs_.Add(RV::onAdRewardedEvent, [this](IronSourcePlacement p, IronSourceAdInfo) {
    Note("RewardedVideoRewarded", p.ToString());
    // One reward per show: a repeated event must not pay twice.
    if (!rewardOpen_) {
      // One show followed by two reward events ends with rewardsPaid_ at 1 and rewardsRefused_ at
      // 1.
      ++rewardsRefused_;
      eng::Log::Info("LevelPlay: a repeated reward event is ignored");
      return;
    }
    // Cleared before the claim, so a reward event raised from within ClaimReward is refused as
    // well.
    rewardOpen_ = false;
    ++rewardsPaid_;
    AddsCalling::ClaimReward();
  });
  subs_.Add(RV::onAdClickedEvent, [this](IronSourcePlacement, IronSourceAdInfo i) { Note("RewardedVideoClicked", i.ToString()); });
  subs_.Add(IS::onAdReadyEvent, [this](IronSourceAdInfo i) { Note("InterstitialReady", i.ToString()); });
  // A failed load is noted without a retry; the next LoadAds asks again, as the interstitial is
  // still not ready then.
  subs_.Add(IS::onAdLoadFailedEvent, [this](IronSourceError e) { Note("InterstitialLoadFailed", e.ToString()); });
  subs_.Add(IS::onAdOpenedEvent, [this](IronSourceAdInfo i) { Note("InterstitialOpened", i.ToString()); });
  subs_.Add(IS::onAdClickedEvent, [this](IronSourceAdInfo i) { Note("InterstitialClicked", i.ToString()); });
  subs_.Add(IS::onAdShowSucceededEvent, [this](IronSourceAdInfo i) { Note("InterstitialShowSucceeded", i.ToString()); });
  subs_.Add(IS::onAdShowFailedEvent, [this](IronSourceError e, IronSourceAdInfo) {
    Note("InterstitialShowFailed", e.ToString());
    LoadAds();
  });
  subs_.Add(IS::onAdClosedEvent, [this](IronSourceAdInfo i) {
    Note("InterstitialClosed", i.ToString());
    LoadAds();
  });
  subs_.Add(BN::onAdLoadedEvent, [this](IronSourceAdInfo i) {
    Note("BannerLoaded", i.ToString());
    // The in-house banners give way only once a network banner has really loaded, so a failed load
    // does not take them down.
    InHouseHooks::HideInHouseAd(InHouseSlot::TopBanner);
    InHouseHooks::HideInHouseAd(InHouseSlot::SmartBanner);
  });
  subs_.Add(BN::onAdLoadFailedEvent, [this](IronSourceError e) {
    Note("BannerLoadFailed", e.ToString());
    AddsCalling* facade = AddsCalling::Instance();
    // The fallback needs both a live facade and its ShowFailOverBanner switch; otherwise the
    // failure is only noted.
    if (!facade || !facade->ShowFailOverBanner) return;
    Adds* adds = Adds::Instance();
    // With the preference Max the in-house banner routine runs. Any other preference, or no Adds
    // object, turns to the AppLovin adapter if one is registered.
    if (adds && adds->BannerPrefKey == Adds::AdPrefKey::Max) {
      // Started on the facade, which therefore owns the routine instead of this adapter.
      facade->StartRoutine(facade->ShowingInHouseBanner());
    } else if (IAdNetwork* al = AdNetworks::Get(AdNetwork::AppLovin)) {
      al->ShowBanner();
    }
  });
  subs_.Add(BN::onAdClickedEvent, [this](IronSourceAdInfo i) {
    Note("BannerClicked", i.ToString());
    if (AddsCalling* facade = AddsCalling::Instance()) facade->RestrictAppOpenOnClickedEvents();
  });
  subs_.Add(BN::onAdScreenPresentedEvent, [this](IronSourceAdInfo i) { Note("BannerScreenPresented", i.ToString()); });
  subs_.Add(BN::onAdScreenDismissedEvent, [this](IronSourceAdInfo i) { Note("BannerScreenDismissed", i.ToString()); });
  subs_.Add(BN::onAdLeftApplicationEvent, [this](IronSourceAdInfo i) { Note("BannerLeftApplication", i.ToString()); });
}

// [SECTION] full-screen ads

bool LevelPlayAdsManager::IsInterstitialLoaded() { return IronSource::Agent()->isInterstitialReady(); }

void LevelPlayAdsManager::ShowInterstitial() {
  if (IsInterstitialLoaded()) IronSource::Agent()->showInterstitial();
}

bool LevelPlayAdsManager::IsRewardedLoaded() { return IronSource::Agent()->isRewardedVideoAvailable(); }

void LevelPlayAdsManager::ShowRewarded() {
  // Without an available video the flag below stays as it was, so a request that shows nothing
  // opens no reward.
  if (!IsRewardedLoaded()) return;
  // Set before the SDK call, so that a reward event raised during the call already finds it open.
  rewardOpen_ = true;
  IronSource::Agent()->showRewardedVideo();
}

void LevelPlayAdsManager::LoadAds() {
  // Events often come in bursts. A close followed by an unavailable event restarts the wait in
  // LoadRoutine instead of running two load routines side by side.
  if (LoadingCoroutine) StopRoutine(LoadingCoroutine);
  // Counts starts, including routines that a later call stopped before they finished.
  ++loadRoutines_;
  LoadingCoroutine = StartRoutine(LoadRoutine());
}

bool LevelPlayAdsManager::loadRoutineRunning() const { return eng::Routines::IsRunning(LoadingCoroutine); }

eng::Routine LevelPlayAdsManager::LoadRoutine() {
  ClearMemory();
  co_await eng::WaitForSeconds(0.5f);
  // An ad already in hand is not requested again: after an interstitial closes while a rewarded
  // video is still available, only the interstitial is loaded.
  if (!IronSource::Agent()->isInterstitialReady()) IronSource::Agent()->loadInterstitial();
  if (!IronSource::Agent()->isRewardedVideoAvailable()) IronSource::Agent()->loadRewardedVideo();
  co_await eng::WaitForSeconds(0.5f);
  // Reached only if no newer LoadAds cut this routine short, so it runs about one second (0.5 +
  // 0.5) after the last load request.
  if (AddsCalling* facade = AddsCalling::Instance()) facade->AppOpenState(true);
  // The routine clears its own handle, so the next LoadAds finds nothing to stop.
  LoadingCoroutine = {};
}

void LevelPlayAdsManager::ClearMemory() {
  // Nothing to collect: assets are shared and freed when their last user lets go.
}

// [SECTION] banner

void LevelPlayAdsManager::ShowBanner() {
  // Runs before the type is checked, so a type without a top banner still ends with the banners
  // hidden and no new load.
  AddsCalling::HideBanner();
  Adds* adds = Adds::Instance();
  Adds::BannerType type = adds ? adds->Banner : Adds::BannerType::None;
  if (type != Adds::BannerType::TopBanner && type != Adds::BannerType::SmartBanner) return;
  // A smart banner takes the same size on every device; a top banner takes BANNER on a phone and
  // LARGE otherwise.
  const IronSourceBannerSize& size =
      type == Adds::BannerType::SmartBanner ? IronSourceBannerSize::SMART
      : DeviceTypeChecker::GetDeviceType() == ENUM_Device_Type::Phone ? IronSourceBannerSize::BANNER
                                                                        : IronSourceBannerSize::LARGE;
  IronSource::Agent()->loadBanner(size, IronSourceBannerPosition::TOP);
}

// The banner is destroyed, not just hidden, which is why ShowBanner loads a new one each time.
void LevelPlayAdsManager::HideBanner() { IronSource::Agent()->destroyBanner(); }

void LevelPlayAdsManager::InvokeBannerAgain() {
  // Cancelled first, or a call still pending would hide this banner and load another soon after.
  CancelInvoke("InvokeBannerAgain");
  ShowBanner();
}

REGISTER_COMPONENT(LevelPlayAdsManager)
    .op("ShowInterstitial", &LevelPlayAdsManager::ShowInterstitial)
    .op("ShowRewarded", &LevelPlayAdsManager::ShowRewarded)
    .op("LoadAds", &LevelPlayAdsManager::LoadAds)
    .op("ShowBanner", &LevelPlayAdsManager::ShowBanner)
    .op("HideBanner", &LevelPlayAdsManager::HideBanner)
    .op("OnAplicationPaused", &LevelPlayAdsManager::OnAplicationPaused)
    .op("Validate_IronSource", &LevelPlayAdsManager::Validate_IronSource)
    .op("ClearMemory", &LevelPlayAdsManager::ClearMemory)
    .op("InvokeBannerAgain", &LevelPlayAdsManager::InvokeBannerAgain)
    .op("RepairTheLevelPlayBanner", &LevelPlayAdsManager::RepairTheLevelPlayBanner);
