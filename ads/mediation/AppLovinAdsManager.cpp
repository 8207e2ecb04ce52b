/*
 * Drives the MAX SDK and turns its callbacks into reloads, reward payments and banner failover.
 * Init waits, subscribes to the initialised event and starts the SDK; that event then installs the
 * handlers for each format and requests the first interstitial and rewarded ad. After that, events
 * keep the cycle going: a show ends in a hidden or display-failed callback, which calls LoadAds,
 * whose routine requests whatever is not ready. InitializationCoroutine is shared by Init and
 * LoadRoutine and marks start-up as pending, while rewardOpen_ links ShowRewarded to the reward
 * handler.
 */
#include "ads/mediation/AppLovinAdsManager.h"
#include "platform/data/Registry.h"

#include <string>

#include "ads/mediation/AddIds.h"
#include "ads/mediation/Adds.h"
#include "ads/mediation/AddsCalling.h"
#include "ads/mediation/AppstoreHandler.h"
#include "ads/mediation/DeviceTypeChecker.h"
#include "ads/mediation/InHouseHooks.h"
#include "ads/mediation/SdkKeyManager.h"
#include "platform/core/Log.h"
#include "platform/sdk/max/MaxSdk.h"

eng::Ref<AppLovinAdsManager> AppLovinAdsManager::instance;

namespace {
namespace cb = MaxSdkCallbacks;
const std::string kStars(49, '*');
}  // namespace

void AppLovinAdsManager::Awake() {
  // The first adapter to wake stays the instance; a second one neither replaces it nor registers.
  if (instance) return;
  instance = this;
  AdNetworks::Register(AdNetwork::AppLovin, this, this);
}

void AppLovinAdsManager::Start() { InitializationCoroutine = StartRoutine(Init()); }

void AppLovinAdsManager::OnDestroy() {
  // The handlers capture this, so they are removed before the object goes; an SDK event arriving
  // later would otherwise call into a destroyed component.
  initSub_.Clear();
  interSubs_.Clear();
  rewardedSubs_.Clear();
  bannerSubs_.Clear();
  AdNetworks::Unregister(AdNetwork::AppLovin, this);
  // A duplicate being destroyed must not clear the reference to the live adapter.
  if (instance.Get() == this) instance = nullptr;
}

void AppLovinAdsManager::Note(const std::string& event) { log_.Add(event); }

void AppLovinAdsManager::Logger(const std::string& str) {
  if (ShowDebug) eng::Log::Info(str);
}

// [SECTION] start-up

eng::Routine AppLovinAdsManager::Init() {
  co_await eng::WaitForSecondsRealtime(3);
  // A restarted start-up subscribes once: a second subscription would run every handler twice.
  if (initSub_.size() == 0)
    initSub_.Add(cb::OnSdkInitializedEvent, [this](MaxSdkBase::SdkConfiguration) { OnSdkInitialized(); });
  SdkKeyScriptable* key = SdkKeyManager::GetSdkObject();
  // The key has to be set before InitializeSdk, and the subscription above made before it, or the
  // initialised event could pass unheard.
  MaxSdk::SetSdkKey(key ? key->ApplovinSdkKey : std::string());
  MaxSdk::InitializeSdk();
  Logger("Initializing");
  // From here LoadRoutine no longer treats start-up as pending and asks MaxSdk::IsInitialized
  // instead; the SDK's own answer arrives through the event.
  InitializationCoroutine = {};
}

void AppLovinAdsManager::OnSdkInitialized() {
  Note("SdkInitialized");
  MaxSdk::SetExtraParameter("pisw", "true");
  InitializeInterstitialAds();
  InitializeRewardedAds();
  InitializeBanner();
}

void AppLovinAdsManager::InitializeInterstitialAds() {
  // The initialised event can come again after a restarted start-up; the handlers are then kept
  // and only the load request below is repeated.
  if (interSubs_.size() == 0) {
    interSubs_.Add(cb::Interstitial::OnAdLoadedEvent, [this](std::string, MaxSdkBase::AdInfo) {
      Note("InterstitialLoaded");
      Logger("Loaded Inter");
    });
    interSubs_.Add(cb::Interstitial::OnAdLoadFailedEvent, [this](std::string, MaxSdkBase::ErrorInfo e) {
      Note("InterstitialLoadFailed");
      Logger("Interstitial failed to load: " + e.ToString());
    });
    interSubs_.Add(cb::Interstitial::OnAdDisplayFailedEvent, [this](std::string, MaxSdkBase::ErrorInfo e, MaxSdkBase::AdInfo) {
      Note("InterstitialDisplayFailed");
      Logger("Interstitial failed to display: " + e.ToString());
      LoadAds();
    });
    interSubs_.Add(cb::Interstitial::OnAdHiddenEvent, [this](std::string, MaxSdkBase::AdInfo) {
      Note("InterstitialHidden");
      LoadAds();
    });
    interSubs_.Add(cb::Interstitial::OnAdDisplayedEvent, [this](std::string, MaxSdkBase::AdInfo) { Note("InterstitialDisplayed"); });
    interSubs_.Add(cb::Interstitial::OnAdClickedEvent, [this](std::string, MaxSdkBase::AdInfo) { Note("InterstitialClicked"); });
  }
  LoadInterstitial();
}

void AppLovinAdsManager::InitializeRewardedAds() {
  if (rewardedSubs_.size() == 0) {
    rewardedSubs_.Add(cb::Rewarded::OnAdLoadedEvent, [this](std::string, MaxSdkBase::AdInfo) {
      Note("RewardedLoaded");
      Logger("Loaded Rewarded");
    });
    rewardedSubs_.Add(cb::Rewarded::OnAdLoadFailedEvent, [this](std::string, MaxSdkBase::ErrorInfo e) {
      Note("RewardedLoadFailed");
      Logger("Rewarded failed to load: " + e.ToString());
    });
    rewardedSubs_.Add(cb::Rewarded::OnAdDisplayFailedEvent, [this](std::string, MaxSdkBase::ErrorInfo e, MaxSdkBase::AdInfo) {
      Note("RewardedDisplayFailed");
      Logger("Rewarded failed to display: " + e.ToString());
      // Ends the show unpaid: a reward event after this is refused until the next ShowRewarded.
      rewardOpen_ = false;
      LoadAds();
    });
    rewardedSubs_.Add(cb::Rewarded::OnAdHiddenEvent, [this](std::string, MaxSdkBase::AdInfo) {
      Note("RewardedHidden");
      // A reward may still come after the close (some networks send it late): it pays then.
      LoadAds();
    });
    rewardedSubs_.Add(cb::Rewarded::OnAdReceivedRewardEvent, [this](std::string, MaxSdkBase::Reward, MaxSdkBase::AdInfo) {
      Note("RewardedReward");
      // One reward per show: networks that repeat the event must not pay twice.
      if (!rewardOpen_) {
        ++rewardsRefused_;
        Logger("Rewarded: a repeated reward event is ignored");
        return;
      }
      // Closed before ClaimReward runs, so a reward event raised from inside the callback is
      // refused too. For one show with two events, the first adds 1 to rewardsPaid_ and the second
      // adds 1 to rewardsRefused_.
      rewardOpen_ = false;
      ++rewardsPaid_;
      AddsCalling::ClaimReward();
    });
    rewardedSubs_.Add(cb::Rewarded::OnAdDisplayedEvent, [this](std::string, MaxSdkBase::AdInfo) { Note("RewardedDisplayed"); });
    rewardedSubs_.Add(cb::Rewarded::OnAdClickedEvent, [this](std::string, MaxSdkBase::AdInfo) { Note("RewardedClicked"); });
    rewardedSubs_.Add(cb::Rewarded::OnAdRevenuePaidEvent, [this](std::string, MaxSdkBase::AdInfo) { Note("RewardedRevenuePaid"); });
  }
  LoadRewardedAd();
}

void AppLovinAdsManager::InitializeBanner() {
  if (bannerSubs_.size() != 0) return;
  bannerSubs_.Add(cb::Banner::OnAdLoadedEvent, [this](std::string, MaxSdkBase::AdInfo info) {
    Note("BannerLoaded");
    Logger("Loaded Banner");
    Logger(kStars + " MAX BANNER LOADED IN : " + std::to_string(info.latencyMillis));
    // The network banner now fills the place, so the in-house top and smart banners are taken
    // down.
    InHouseHooks::HideInHouseAd(InHouseSlot::TopBanner);
    InHouseHooks::HideInHouseAd(InHouseSlot::SmartBanner);
  });
  bannerSubs_.Add(cb::Banner::OnAdLoadFailedEvent, [this](std::string, MaxSdkBase::ErrorInfo e) {
    Note("BannerLoadFailed");
    Logger(e.ToString());
    Logger(kStars + " MAX BANNER FAILED TO LOADED IN : " + std::to_string(e.LatencyMillis));
    AddsCalling* facade = AddsCalling::Instance();
    if (!facade || !facade->ShowFailOverBanner) return;
    Adds* adds = Adds::Instance();
    // With Max preferred, LevelPlay is the next to try. Otherwise MAX counts as the second choice
    // and the in-house banner follows; asking LevelPlay again could bounce between two failing
    // networks.
    if (adds && adds->BannerPrefKey == Adds::AdPrefKey::Max) {
      if (IAdNetwork* lp = AdNetworks::Get(AdNetwork::LevelPlay)) lp->ShowBanner();
    } else {
      facade->StartRoutine(facade->ShowingInHouseBanner());
    }
  });
  bannerSubs_.Add(cb::Banner::OnAdClickedEvent, [this](std::string, MaxSdkBase::AdInfo) {
    Note("BannerClicked");
    // A click usually takes the player out of the game, and the return would otherwise be a resume
    // that may bring up an app-open ad.
    if (AddsCalling* facade = AddsCalling::Instance()) facade->RestrictAppOpenOnClickedEvents();
  });
  bannerSubs_.Add(cb::Banner::OnAdCollapsedEvent, [this](std::string, MaxSdkBase::AdInfo) {
    Note("BannerCollapsed");
    // Reading the handler creates its object if none exists.
    if (AppstoreHandler* h = AppstoreHandler::Instance()) h->ResetBannerAndOrientation();
  });
  bannerSubs_.Add(cb::Banner::OnAdExpandedEvent, [this](std::string, MaxSdkBase::AdInfo) { Note("BannerExpanded"); });
  bannerSubs_.Add(cb::Banner::OnAdRevenuePaidEvent, [this](std::string, MaxSdkBase::AdInfo) { Note("BannerRevenuePaid"); });
}

// [SECTION] full-screen ads

bool AppLovinAdsManager::IsInterstitialLoaded() { return MaxSdk::IsInterstitialReady(AddIds::AppLovinInterstitialId); }

void AppLovinAdsManager::ShowInterstitial() {
  if (IsInterstitialLoaded()) MaxSdk::ShowInterstitial(AddIds::AppLovinInterstitialId);
}

bool AppLovinAdsManager::IsRewardedLoaded() { return MaxSdk::IsRewardedAdReady(AddIds::AppLovinRVId); }

void AppLovinAdsManager::ShowRewarded() {
  if (!IsRewardedLoaded()) return;
  // Set before the call, so a reward event raised during it already finds the show open. Closing
  // the ad leaves it set, which is what lets a late reward pay.
  rewardOpen_ = true;
  MaxSdk::ShowRewardedAd(AddIds::AppLovinRVId);
}

void AppLovinAdsManager::LoadInterstitial() {
  if (!IsInterstitialLoaded()) MaxSdk::LoadInterstitial(AddIds::AppLovinInterstitialId);
}

void AppLovinAdsManager::LoadRewardedAd() {
  if (!IsRewardedLoaded()) MaxSdk::LoadRewardedAd(AddIds::AppLovinRVId);
}

void AppLovinAdsManager::LoadAds() {
  // Restarting the wait merges requests: with the SDK initialised, loading comes 1.2 s after the
  // last call, so calls at 0 s and 0.5 s lead to one load at 1.7 s.
  if (LoadingCoroutine) StopRoutine(LoadingCoroutine);
  ++loadRoutines_;
  LoadingCoroutine = StartRoutine(LoadRoutine());
}

bool AppLovinAdsManager::loadRoutineRunning() const { return eng::Routines::IsRunning(LoadingCoroutine); }

eng::Routine AppLovinAdsManager::LoadRoutine() {
  ClearMemory();
  // Start-up is still pending here, so the check that would start Init a second time is skipped.
  if (InitializationCoroutine) {
    co_await eng::WaitForSeconds(1);
  } else {
    co_await eng::WaitForSeconds(0.2f);
    if (!MaxSdk::IsInitialized()) {
      StartRoutine(Init());
      eng::Log::Info("AppLovin: the SDK is not initialised; its initialisation starts again");
      // The handle is cleared on each way out because LoadAds stops whatever routine it still
      // refers to.
      LoadingCoroutine = {};
      co_return;
    }
    co_await eng::WaitForSeconds(1);
  }
  if (!IsInterstitialLoaded()) LoadInterstitial();
  if (!IsRewardedLoaded()) LoadRewardedAd();
  if (AddsCalling* facade = AddsCalling::Instance()) facade->AppOpenState(true);
  LoadingCoroutine = {};
}

void AppLovinAdsManager::ClearMemory() {
  // Nothing to collect: assets are shared and freed when their last user lets go.
}

// [SECTION] banner

void AppLovinAdsManager::ShowBanner() {
  // This also destroys the network's own banner, so CreateBanner below starts anew and no other
  // banner stays up beside it.
  AddsCalling::HideBanner();
  const std::string& id = AddIds::AppLovinBannerId;
  MaxSdk::CreateBanner(id, MaxSdk::BannerPosition::TopCenter);
  Adds* adds = Adds::Instance();
  Adds::BannerType type = adds ? adds->Banner : Adds::BannerType::None;
  // Sizing belongs between creation and showing: a top banner is 320 wide on phones and 468 on
  // other devices, and a smart banner adapts. With type None, also used when there is no Adds
  // object, the SDK's default size stands.
  if (type == Adds::BannerType::TopBanner)
    MaxSdk::SetBannerWidth(id, DeviceTypeChecker::GetDeviceType() == ENUM_Device_Type::Phone ? 320.0f : 468.0f);
  else if (type == Adds::BannerType::SmartBanner)
    MaxSdk::SetBannerExtraParameter(id, "adaptive_banner", "true");
  MaxSdk::ShowBanner(id);
}

// Destroys rather than hides, so ShowBanner has to build and size the banner again.
void AppLovinAdsManager::HideBanner() { MaxSdk::DestroyBanner(AddIds::AppLovinBannerId); }

void AppLovinAdsManager::UpdateBannerPos() {
  MaxSdk::UpdateBannerPosition(AddIds::AppLovinBannerId, MaxSdk::BannerPosition::TopCenter);
}

void AppLovinAdsManager::OpenDebugger() { MaxSdk::ShowMediationDebugger(); }

REGISTER_COMPONENT(AppLovinAdsManager)
    .field("ShowDebug", &AppLovinAdsManager::ShowDebug)
    .field("IsNativeBannerShowing", &AppLovinAdsManager::IsNativeBannerShowing)
    .op("ShowInterstitial", &AppLovinAdsManager::ShowInterstitial)
    .op("ShowRewarded", &AppLovinAdsManager::ShowRewarded)
    .op("LoadInterstitial", &AppLovinAdsManager::LoadInterstitial)
    .op("LoadRewardedAd", &AppLovinAdsManager::LoadRewardedAd)
    .op("LoadAds", &AppLovinAdsManager::LoadAds)
    .op("ShowBanner", &AppLovinAdsManager::ShowBanner)
    .op("HideBanner", &AppLovinAdsManager::HideBanner)
    .op("UpdateBannerPos", &AppLovinAdsManager::UpdateBannerPos)
    .op("OpenDebugger", &AppLovinAdsManager::OpenDebugger)
    .op("ClearMemory", &AppLovinAdsManager::ClearMemory);
