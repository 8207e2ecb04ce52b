/*
 * Decides whether a requested ad may show and who shows it. Counted interstitials pass the ads
 * switch, the first-run count and the half rate; rewarded requests skip these gates. The preferred
 * network is tried first, then the other, and if neither is ready both are asked to load and the
 * in-house ad is tried. lastOutcome_ carries an interstitial's result from the gate or show step
 * to Note, which logs it. CanShowAppOpen links the paths: showing an ad or opening a link clears
 * it, which holds back the app-open ad scheduled on resume.
 */
#include "ads/mediation/AddsCalling.h"
#include "platform/data/Registry.h"

#include <mutex>

#include "ads/mediation/AdLoadingPrompt.h"
#include "ads/mediation/AddIds.h"
#include "ads/mediation/Adds.h"
#include "ads/mediation/AdsManager.h"
#include "ads/mediation/InHouseHooks.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/device/OpenLink.h"
#include "platform/net/Url.h"
#include "platform/storage/SettingsStore.h"
#include "services/PopupView.h"

eng::Ref<AddsCalling> AddsCalling::instance;
std::function<void()> AddsCalling::Reward;
// PopupView.Instance.ShowNativeRating(); without a live PopupView the call has nothing to show.
std::function<void()> AddsCalling::nativeRatingDialog = [] {
  if (PopupView* p = PopupView::Instance()) p->ShowNativeRating();
  else eng::Log::Info("AddsCalling: no native rating dialog");
};
int AddsCalling::callCount = 0;

// [SECTION] the pause event

namespace {

struct PauseList {
  std::vector<std::pair<int, AddsCalling::PauseHandler>> handlers;
};

// Subscribers live in an immutable list behind an atomic pointer; a change copies the list and
// swaps the pointer. The atomic is allocated once and not freed, so a call made during program
// exit still finds it.
std::atomic<std::shared_ptr<const PauseList>>& PauseHandlers() {
  static auto* list = new std::atomic<std::shared_ptr<const PauseList>>(std::make_shared<const PauseList>());
  return *list;
}

std::atomic<int> gNextPauseId{1};

IAdNetwork* AppLovin() { return AdNetworks::Get(AdNetwork::AppLovin); }
IAdNetwork* LevelPlay() { return AdNetworks::Get(AdNetwork::LevelPlay); }

// Names by comparing with the current registrations, so an adapter that unregistered while showing
// its ad reads as "none".
const char* NetName(IAdNetwork* n) {
  if (n && n == AppLovin()) return "AppLovin";
  if (n && n == LevelPlay()) return "LevelPlay";
  return "none";
}

}  // namespace

int AddsCalling::SubscribeGamePaused(PauseHandler h) {
  int id = gNextPauseId++;
  auto& list = PauseHandlers();
  auto cur = list.load();
  // A failed exchange reloads cur with the list that won, and the copy is made again from it, so
  // no concurrent change is lost. The handler is copied rather than moved because a retry needs it
  // again.
  for (;;) {
    auto next = std::make_shared<PauseList>(*cur);
    next->handlers.emplace_back(id, h);
    if (list.compare_exchange_weak(cur, std::shared_ptr<const PauseList>(std::move(next)))) return id;
  }
}

void AddsCalling::UnsubscribeGamePaused(int id) {
  auto& list = PauseHandlers();
  auto cur = list.load();
  for (;;) {
    auto next = std::make_shared<PauseList>(*cur);
    std::erase_if(next->handlers, [id](const auto& p) { return p.first == id; });
    if (list.compare_exchange_weak(cur, std::shared_ptr<const PauseList>(std::move(next)))) return;
  }
}

void AddsCalling::RaiseGamePaused(bool isPaused) {
  // Works on a snapshot, so a handler may subscribe or unsubscribe while being called. Such
  // changes count from the next raise; a handler removed midway is still called this time.
  auto cur = PauseHandlers().load();
  for (const auto& [id, h] : cur->handlers)
    if (h) h(isPaused);
}

// [SECTION] lifecycle

void AddsCalling::Awake() {
  // A duplicate is left unregistered rather than destroyed, which is why OnApplicationPause checks
  // for the registered instance.
  if (!Instance()) instance = this;
}

void AddsCalling::Start() {
  // The adapters are looked up at each attempt through their registration (generation-checked),
  // so an adapter made after this frame is found too.
  AssignAdNetwork();
}

void AddsCalling::OnApplicationPause(bool isPaused) {
  if (Instance() != this) return;
  // This only schedules the ad. The handlers below run before the delay is over, so one that calls
  // RestrictAppOpen still stops it.
  if (!isPaused) ShowGamePausedAppOpen();
  RaiseGamePaused(isPaused);
}

// The arguments are copies, so callers may pass lastOutcome_ itself. They are logged before being
// moved away.
void AddsCalling::Note(std::string request, std::string outcome) {
  ++requests_;
  eng::Log::Info("ads: " + request + ": " + outcome);
  lastRequest_ = std::move(request);
  lastOutcome_ = std::move(outcome);
}

// [SECTION] interstitials

void AddsCalling::AssignAdNetwork() {
  // The stored pointers are raw and can be null or go stale, so each show path calls this again
  // just before using them. Without an Adds, LevelPlay comes first.
  Adds* a = Adds::Instance();
  bool maxFirst = a && a->PrefKey == Adds::AdPrefKey::Max;
  FirstAdNetwork = maxFirst ? AppLovin() : LevelPlay();
  SecondAdNetwork = maxFirst ? LevelPlay() : AppLovin();
}

// Asking has side effects: it can use up a first-run miss or advance callCount, so call it once
// per request. A refusal leaves its reason in lastOutcome_; a pass leaves the old text for the
// show step to replace.
bool AddsCalling::CanShowInterstitialAd() {
  if (Adds::AdsOff()) {
    lastOutcome_ = "refused: ads switched off";
    return false;
  }
  if (eng::SettingsStore::GetInt("Show_Ads") == 0) {
    // With AdsMissCount at 1, the first request lowers it to 0 and is refused; the second stores
    // Show_Ads as 1 and goes on. From then on the count is not consulted.
    if (AddIds::AdsMissCount != 0) {
      --AddIds::AdsMissCount;
      lastOutcome_ = "refused: first-run miss count";
      return false;
    }
    eng::SettingsStore::SetInt("Show_Ads", 1);
  }
  Adds* a = Adds::Instance();
  if (!a || a->Ads != Adds::AdsPercentage::P50) return true;
  ++callCount;
  // Calls 1, 3 and 5 pass while 2 and 4 are refused. Requests stopped by the earlier gates do not
  // advance the counter.
  if (callCount % 2 == 0) {
    lastOutcome_ = "refused: half rate";
    return false;
  }
  return true;
}

void AddsCalling::InterstitialAds() {
  // Comes before the show, so that a resume after the ad finds app-open ads restricted.
  RestrictAppOpen();
  AssignAdNetwork();
  for (IAdNetwork* n : {FirstAdNetwork, SecondAdNetwork}) {
    if (n && n->IsInterstitialLoaded()) {
      n->ShowInterstitial();
      lastOutcome_ = std::string("shown: ") + NetName(n);
      return;
    }
  }
  // These loads serve a later request; the in-house ad is there to fill the present one.
  if (IAdNetwork* lp = LevelPlay()) lp->LoadAds();
  if (IAdNetwork* al = AppLovin()) al->LoadAds();
  bool inHouse = InHouseFullScreen();
  lastOutcome_ = InhouseDisabled() ? "no network ad: loads requested, in-house switched off"
                 : inHouse ? "no network ad: in-house ad" : "no network ad: loads requested, no in-house ad";
}

void AddsCalling::ShowAds() {
  if (CanShowInterstitialAd()) {
    InterstitialAds();
    AdAnalytics("ad_impression");
  }
  Note("interstitial", lastOutcome_);
}

void AddsCalling::ShowAdsWithADLoading(float time, bool ConsiderTime) {
  StartRoutine(AdLoadingRoutine(time, ConsiderTime));
}

eng::Routine AddsCalling::AdLoadingRoutine(float time, bool ConsiderTime) {
  // The gate comes before the prompt, so a refusal leaves neither a panel up nor the time stopped.
  if (!CanShowInterstitialAd()) {
    Note("interstitial with prompt", lastOutcome_);
    co_return;
  }
  if (ConsiderTime) StopTheTime();
  AdLoadingPrompt* prompt = AdLoadingPrompt::Instance();
  if (!prompt) eng::Log::Error("AddsCalling: no ad-loading prompt to show");
  else {
    ++promptHolds;
    prompt->ShowPanel(true);
  }
  lastRequest_ = "interstitial with prompt";
  lastOutcome_ = "prompt up";
  // Real time is needed here: StopTheTime may have set the scale to 0, and a wait in game time
  // would then not end.
  co_await eng::WaitForSecondsRealtime(time);
  InterstitialAds();
  AdAnalytics("ad_impression");
  // A second request while one was up keeps the prompt until the last one ends.
  if (prompt && --promptHolds == 0) {
    // After the wait the old pointer may be stale. It only tells that this request took a hold;
    // the panel is reached through a fresh lookup.
    if (AdLoadingPrompt* p = AdLoadingPrompt::Instance()) p->ShowPanel(false);
  }
  if (ConsiderTime) ResumeTheTime();
  Note("interstitial with prompt", lastOutcome_);
}

void AddsCalling::ShowInAppsAdds() {
  // Only the switch is checked: this request neither uses up the miss count nor advances the
  // half-rate counter.
  if (Adds::AdsOff()) {
    Note("interstitial without counting", "refused: ads switched off");
    return;
  }
  InterstitialAds();
  Note("interstitial without counting", lastOutcome_);
}

// [SECTION] rewarded

void AddsCalling::ShowRewardedAds(std::function<void()> m_Reward) {
  // Calling without a function keeps a reward that is still pending from before.
  if (m_Reward) Reward = std::move(m_Reward);
  RestrictAppOpen();
  AssignAdNetwork();
  std::string outcome;
  for (IAdNetwork* n : {FirstAdNetwork, SecondAdNetwork}) {
    if (n && n->IsRewardedLoaded()) {
      // The reward stays stored on this path and waits for a ClaimReward call.
      n->ShowRewarded();
      outcome = std::string("shown: ") + NetName(n);
      break;
    }
  }
  if (outcome.empty()) {
    if (IAdNetwork* lp = LevelPlay()) lp->LoadAds();
    if (IAdNetwork* al = AppLovin()) al->LoadAds();
    // Paid before the in-house ad is tried, so the reward does not depend on that ad appearing.
    ClaimReward();
    bool inHouse = InHouseFullScreen();
    outcome = InhouseDisabled() ? "no network ad: reward granted, in-house switched off"
              : inHouse ? "no network ad: reward granted, in-house ad"
                      : "no network ad: reward granted, no in-house ad";
  }
  AdAnalytics("ad_reward");
  Note("rewarded", outcome);
}

void AddsCalling::ClaimReward() {
  if (!Reward) return;
  auto r = std::move(Reward);  // cleared first: the callback may ask for another reward
  // A moved-from std::function has an unspecified state, so it is emptied explicitly for the check
  // at the top to hold.
  Reward = nullptr;
  r();
}

// [SECTION] banners and the native panel

void AddsCalling::ShowBanner() {
  if (Adds::AdsOff()) {
    bannerState_ = "none: ads switched off";
    return;
  }
  Adds* a = Adds::Instance();
  if (!a || a->Banner == Adds::BannerType::None) {
    bannerState_ = "none: banner type None";
    return;
  }
  bool max = a->BannerPrefKey == Adds::AdPrefKey::Max;
  IAdNetwork* n = max ? AppLovin() : LevelPlay();
  if (n) n->ShowBanner();
  // Records a request, not a visible banner: with Max preferred and no adapter it reads "requested
  // AppLovin (no adapter)".
  bannerState_ = std::string("requested ") + (max ? "AppLovin" : "LevelPlay") + (n ? "" : " (no adapter)");
}

void AddsCalling::ShowInHouseBanner() { StartRoutine(ShowingInHouseBanner()); }

eng::Routine AddsCalling::ShowingInHouseBanner() {
  co_await eng::WaitForSecondsRealtime(0.1f);
  // Clears the other banners first and sets the state to "hidden", which is what remains when the
  // banner type is None.
  HideBanner();
  Adds* a = Adds::Instance();
  if (!a) co_return;
  if (a->Banner == Adds::BannerType::TopBanner) {
    InHouseHooks::ShowInHouseAd(InHouseSlot::TopBanner);
    bannerState_ = "in-house TopBanner";
  } else if (a->Banner == Adds::BannerType::SmartBanner) {
    InHouseHooks::ShowInHouseAd(InHouseSlot::SmartBanner);
    bannerState_ = "in-house SmartBanner";
  }
}

void AddsCalling::HideBanner() {
  if (IAdNetwork* al = AppLovin()) al->HideBanner();
  if (IAdNetwork* lp = LevelPlay()) lp->HideBanner();
  InHouseHooks::HideInHouseAd(InHouseSlot::TopBanner);
  InHouseHooks::HideInHouseAd(InHouseSlot::SmartBanner);
  // The method is static and hides banners even without a live instance; only the state text needs
  // one.
  if (AddsCalling* c = Instance()) c->bannerState_ = "hidden";
}

void AddsCalling::HideAllAds() {
  HideBanner();
  HideNativeBanner();
  InHouseHooks::HideAllPlacements();
}

void AddsCalling::ShowNativeAd() {
  if (Adds::AdsOff() || !CanShowNativeAd) return;
  StartRoutine(NativeRoutine());
}

// Skips both the ads switch and CanShowNativeAd, which ShowNativeAd respects.
void AddsCalling::ShowNativeInhouseAd() { StartRoutine(NativeRoutine()); }

eng::Routine AddsCalling::NativeRoutine() {
  co_await eng::WaitForSecondsRealtime(0.1f);
  InHouseHooks::ShowInHouseAd(InHouseSlot::Native);
}

void AddsCalling::HideNativeBanner() { InHouseHooks::HideInHouseAd(InHouseSlot::Native); }

// [SECTION] in-house fallback

bool AddsCalling::InhouseDisabled() { return Adds::InhouseOff(); }

void AddsCalling::InHouseAds() { InHouseFullScreen(); }

bool AddsCalling::InHouseFullScreen() {
  if (InhouseDisabled()) return false;
  HideBanner();
  bool shown = InHouseHooks::ShowInHouseAd(InHouseSlot::InHouseAd);
  AdsManager::Analytics("Inhouse_Ad_Shown");
  // Lifts the restriction the calling show path has set. While the in-house ad is up,
  // CanShowAppOpenAd still refuses through its IsShowing test.
  CanShowAppOpen = true;
  return shown;
}

// [SECTION] app-open ads

void AddsCalling::ShowGamePausedAppOpen() {
  // A second resume within the delay replaces the waiting routine, so quick switching does not
  // queue several ads.
  if (AppOpenCoroutine) StopRoutine(AppOpenCoroutine);
  AppOpenCoroutine = StartRoutine(AppOpenRoutine());
}

eng::Routine AddsCalling::AppOpenRoutine() {
  co_await eng::WaitForSecondsRealtime(appOpenDelay);
  ShowAppOpenAd();
}

bool AddsCalling::CanShowAppOpenAd() const {
  return CanShowAppOpen && eng::SettingsStore::GetInt("Show_Ads") != 0 &&
         !InHouseHooks::IsShowing(InHouseSlot::InHouseAd) && !InHouseHooks::IsShowing(InHouseSlot::Big);
}

void AddsCalling::ShowAppOpenAd() {
  if (Adds::AdsOff()) {
    Note("app-open", "refused: ads switched off");
    return;
  }
  if (!CanShowAppOpenAd()) {
    // Tests the conditions in the same order as CanShowAppOpenAd, so the text names the first one
    // that failed.
    Note("app-open", !CanShowAppOpen ? "refused: app-open restricted"
                     : eng::SettingsStore::GetInt("Show_Ads") == 0 ? "refused: first-run miss count not used up"
                                                                  : "refused: in-house full-screen ad showing");
    return;
  }
  // Also hides the Big placement, so it has to run before that placement is shown further down.
  RestrictAppOpen();
  StartRoutine(SetTime());
  AssignAdNetwork();
  for (IAdNetwork* n : {FirstAdNetwork, SecondAdNetwork}) {
    if (n && n->IsInterstitialLoaded()) {
      n->ShowInterstitial();
      Note("app-open", std::string("shown: ") + NetName(n));
      return;
    }
  }
  if (IAdNetwork* al = AppLovin()) al->LoadAds();
  if (IAdNetwork* lp = LevelPlay()) lp->LoadAds();
  if (!InhouseDisabled()) {
    bool shown = InHouseHooks::ShowInHouseAd(InHouseSlot::Big);
    Note("app-open", shown ? "no network ad: in-house app-open panel"
                           : "no network ad: loads requested, no in-house ad");
    return;
  }
  eng::Scene* s = eng::SceneManager::GetActiveScene();
  // The rating dialog is a last resort: no network ad, in-house ads off, and an active scene other
  // than the one with build index 0.
  if (s && s->buildIndex != 0) {
    ShowNativeRating();
    Note("app-open", "no network ad: native rating dialog");
  } else {
    Note("app-open", "no network ad: loads requested");
  }
}

void AddsCalling::RestrictAppOpen() {
  CanShowAppOpen = false;
  InHouseHooks::HideInHouseAd(InHouseSlot::Big);
}

void AddsCalling::RestrictAppOpenOnClickedEvents() {
  RestrictAppOpen();
  // A second click restarts the two seconds; otherwise the first timer would lift the restriction
  // too early.
  if (RestrictAppOpenCoroutine) StopRoutine(RestrictAppOpenCoroutine);
  RestrictAppOpenCoroutine = StartRoutine(ReEnableAppOpen());
}

eng::Routine AddsCalling::ReEnableAppOpen() {
  // Counted in game time, so the restriction lasts longer while the time scale is below 1.
  co_await eng::WaitForSeconds(2.0f);
  CanShowAppOpen = true;
}

void AddsCalling::AppOpenState(bool status) { CanShowAppOpen = status; }

// [SECTION] time scale

void AddsCalling::StopTheTime() {
  // Only the first holder saves: a second prompt over the first would save the stopped 0 and
  // bring the game back frozen.
  if (timeHolds++ == 0) CurrentTime = eng::Time::timeScale != 1.0f ? eng::Time::timeScale : 1.0f;
  eng::Time::timeScale = 0.0f;
}

void AddsCalling::ResumeTheTime() {
  // Stops nest: after two of them, the first resume lowers timeHolds from 2 to 1 and returns, and
  // the second restores the scale.
  if (timeHolds > 0 && --timeHolds > 0) return;
  // A scale that is already 1 is left alone, as the game is running at normal speed again.
  if (eng::Time::timeScale != 1.0f) eng::Time::timeScale = CurrentTime;
}

eng::Routine AddsCalling::SetTime() {
  // A stopped or slowed game runs at normal speed for half a real second and then gets its old
  // scale back: 0 becomes 1, then 0 again.
  float remembered = eng::Time::timeScale;
  if (remembered < 1.0f) eng::Time::timeScale = 1.0f;
  co_await eng::WaitForSecondsRealtime(0.5f);
  eng::Time::timeScale = remembered;
}

// [SECTION] links and dialogs

void AddsCalling::ShowRating() {
  StartRoutine(SetTime());
  eng::OpenLink::Open(eng::Url::WithQuery(AddIds::StoreUrl, {{"id", AddIds::Package}}));
  // Coming back from the store is a resume, which could otherwise bring up an app-open ad.
  RestrictAppOpenOnClickedEvents();
}

void AddsCalling::MoreGames() {
  eng::OpenLink::Open(eng::Url::WithQuery(AddIds::StoreUrl, {{"id", AddIds::Package}}));
  RestrictAppOpenOnClickedEvents();
}

void AddsCalling::OpenPrivacyPolicy(std::string url) {
  eng::OpenLink::Open(url);
  RestrictAppOpenOnClickedEvents();
}

void AddsCalling::ShowNativeRating() {
  if (nativeRatingDialog) nativeRatingDialog();
  else eng::Log::Info("AddsCalling: no native rating dialog");
}

// The limit is checked before each call, in real time, so this also runs while the game is
// stopped. With duration 1 and Delay 0.4 the function runs at about 0, 0.4 and 0.8 seconds, and
// the routine ends near 1.2. A zero duration calls nothing.
eng::Routine AddsCalling::RunFunctionForDuration(std::function<void()> m_Function, float duration, float Delay) {
  double start = eng::Time::realtimeD;
  for (;;) {
    if (eng::Time::realtimeD - start >= duration) co_return;
    if (m_Function) m_Function();
    co_await eng::WaitForSecondsRealtime(Delay);
  }
}

// [SECTION] analytics gate

void AddsCalling::AdAnalytics(const std::string& AdType) {
  if (AddIds::AdmobAppId == TestAppId) AdsManager::Analytics(AdType);
}

// The static methods take no component, and a member pointer carries no default argument, so those
// entries are wrapped in lambdas.
REGISTER_COMPONENT(AddsCalling)
    .field("ShowFailOverBanner", &AddsCalling::ShowFailOverBanner)
    .field("CanShowNativeAd", &AddsCalling::CanShowNativeAd)
    .field("appOpenDelay", &AddsCalling::appOpenDelay)
    .op("ShowAds", &AddsCalling::ShowAds)
    .op("ShowAdsWithADLoading", &AddsCalling::ShowAdsWithADLoading)
    .op("ShowInAppsAdds", &AddsCalling::ShowInAppsAdds)
    .op("ShowRewardedAds", [](AddsCalling& c) { c.ShowRewardedAds(); })
    .op("ShowBanner", &AddsCalling::ShowBanner)
    .op("ShowInHouseBanner", &AddsCalling::ShowInHouseBanner)
    .op("HideBanner", [](AddsCalling&) { AddsCalling::HideBanner(); })
    .op("HideAllAds", [](AddsCalling&) { AddsCalling::HideAllAds(); })
    .op("ShowNativeAd", &AddsCalling::ShowNativeAd)
    .op("HideNativeBanner", [](AddsCalling&) { AddsCalling::HideNativeBanner(); })
    .op("ShowAppOpenAd", &AddsCalling::ShowAppOpenAd)
    .op("RestrictAppOpen", &AddsCalling::RestrictAppOpen)
    .op("RestrictAppOpenOnClickedEvents", &AddsCalling::RestrictAppOpenOnClickedEvents)
    .op("AppOpenState", &AddsCalling::AppOpenState)
    .op("ShowRating", &AddsCalling::ShowRating)
    .op("MoreGames", &AddsCalling::MoreGames)
    .op("OpenPrivacyPolicy", &AddsCalling::OpenPrivacyPolicy)
    .op("ShowNativeRating", &AddsCalling::ShowNativeRating);
