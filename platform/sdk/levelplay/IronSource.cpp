/*
 * Presents the ad sandbox through LevelPlay's interface. Calls on the agent go to the sandbox with
 * the LevelPlay network and a fixed unit for each format; answers come back through one sink,
 * Raise, which moves them to the main thread and translates them into the static events the game
 * subscribes to. The first Agent() call connects the sink, so a game has to fetch the agent before
 * it can receive anything. Load and show calls return nothing: their outcome is known only from
 * these events.
 */
#include "platform/sdk/levelplay/IronSource.h"

#include <algorithm>
#include <atomic>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/sdk/MainThread.h"
#include "platform/ui/Screen.h"

using eng::sdk::AdEvent;
using eng::sdk::AdEventKind;
using eng::sdk::AdFormat;
using eng::sdk::AdNet;
using eng::sdk::AdSandbox;

// Shared by the whole process: subscriptions live here and not in the agent, so resetting the
// agent leaves them in place. An event added here also needs a Clear in ResetForTests.
IronSourceEvent<> IronSourceEvents::onSdkInitializationCompletedEvent;
IronSourceEvent<IronSourceImpressionData> IronSourceEvents::onImpressionDataReadyEvent;
IronSourceEvent<IronSourceAdInfo> IronSourceRewardedVideoEvents::onAdOpenedEvent;
IronSourceEvent<IronSourceAdInfo> IronSourceRewardedVideoEvents::onAdClosedEvent;
IronSourceEvent<IronSourceAdInfo> IronSourceRewardedVideoEvents::onAdAvailableEvent;
IronSourceEvent<> IronSourceRewardedVideoEvents::onAdUnavailableEvent;
IronSourceEvent<IronSourceError, IronSourceAdInfo> IronSourceRewardedVideoEvents::onAdShowFailedEvent;
IronSourceEvent<IronSourcePlacement, IronSourceAdInfo> IronSourceRewardedVideoEvents::onAdRewardedEvent;
IronSourceEvent<IronSourcePlacement, IronSourceAdInfo> IronSourceRewardedVideoEvents::onAdClickedEvent;
IronSourceEvent<IronSourceAdInfo> IronSourceInterstitialEvents::onAdReadyEvent;
IronSourceEvent<IronSourceError> IronSourceInterstitialEvents::onAdLoadFailedEvent;
IronSourceEvent<IronSourceAdInfo> IronSourceInterstitialEvents::onAdOpenedEvent;
IronSourceEvent<IronSourceAdInfo> IronSourceInterstitialEvents::onAdClickedEvent;
IronSourceEvent<IronSourceAdInfo> IronSourceInterstitialEvents::onAdShowSucceededEvent;
IronSourceEvent<IronSourceError, IronSourceAdInfo> IronSourceInterstitialEvents::onAdShowFailedEvent;
IronSourceEvent<IronSourceAdInfo> IronSourceInterstitialEvents::onAdClosedEvent;
IronSourceEvent<IronSourceAdInfo> IronSourceBannerEvents::onAdLoadedEvent;
IronSourceEvent<IronSourceError> IronSourceBannerEvents::onAdLoadFailedEvent;
IronSourceEvent<IronSourceAdInfo> IronSourceBannerEvents::onAdClickedEvent;
IronSourceEvent<IronSourceAdInfo> IronSourceBannerEvents::onAdScreenPresentedEvent;
IronSourceEvent<IronSourceAdInfo> IronSourceBannerEvents::onAdScreenDismissedEvent;
IronSourceEvent<IronSourceAdInfo> IronSourceBannerEvents::onAdLeftApplicationEvent;

// Width and height are in dp, as loadBanner copies them into the spec's dp fields. SMART's numbers
// are only its phone size; loadBanner chooses its real one by device.
const IronSourceBannerSize IronSourceBannerSize::BANNER{"BANNER", 320, 50, false};
const IronSourceBannerSize IronSourceBannerSize::LARGE{"LARGE", 320, 90, false};
const IronSourceBannerSize IronSourceBannerSize::RECTANGLE{"RECTANGLE", 300, 250, false};
const IronSourceBannerSize IronSourceBannerSize::SMART{"SMART", 320, 50, true};

std::string IronSourceAdInfo::ToString() const {
  return "auctionId: " + auctionId + ", adUnit: " + adUnit + ", adNetwork: " + adNetwork +
         ", instanceName: " + instanceName + ", revenue: " + std::to_string(revenue) +
         ", latencyMillis: " + std::to_string(latencyMillis);
}

std::string IronSourceError::ToString() const { return std::to_string(code) + " : " + description; }

std::string IronSourcePlacement::ToString() const {
  return placementName + " : " + rewardName + " : " + std::to_string(rewardAmount);
}

namespace {

// Atomic because Raise writes it on whichever thread the sandbox calls from, while the game may
// read it on another.
std::atomic<bool> gLastFromWorker{false};

// The one agent. Its address stays the same for the life of the process, so a pointer returned by
// Agent() survives a Reset.
IronSourceAgent& A() {
  static IronSourceAgent a;
  return a;
}

IronSourceAdInfo Info(const AdEvent& e) {
  IronSourceAdInfo i;
  // Derived from the event's time in whole milliseconds, so 12.5 seconds gives "sandbox-12500".
  // Events of one ad raised at different times therefore carry different ids, and the id can't be
  // used to pair them.
  i.auctionId = "sandbox-" + std::to_string(static_cast<long long>(e.time * 1000));
  i.adUnit = e.format == AdFormat::Rewarded ? "rewarded_video" : e.format == AdFormat::Banner ? "banner" : "interstitial";
  i.adNetwork = e.info.networkName;
  // With no network name the instance name stays empty too, instead of becoming a bare "_bidding".
  i.instanceName = e.info.networkName.empty() ? "" : e.info.networkName + "_bidding";
  i.revenue = e.info.revenue;
  i.latencyMillis = e.info.latencyMillis;
  return i;
}

// Translates the sandbox's failure code and keeps its message. A code without a case of its own
// becomes 1037, so a new sandbox code needs a line here to be told apart.
IronSourceError Err(const AdEvent& e) {
  // LevelPlay's own codes for the same failures.
  int code = e.error.code == eng::sdk::adcode::kNoFill          ? 509
             : e.error.code == eng::sdk::adcode::kNotReady       ? 520
             : e.error.code == eng::sdk::adcode::kAlreadyShowing ? 1036
             : e.error.code == eng::sdk::adcode::kNetwork        ? 1158
             : e.error.code == eng::sdk::adcode::kNotInitialised ? 508
                                                                 : 1037;
  return {code, e.error.message};
}

// The sink for every LevelPlay event. The event is captured by value because the posted job may
// run after the caller's object is gone.
void Raise(const AdEvent& e) {
  // Must be read before posting: inside the job the thread is the main one, so the answer would be
  // the same for every event.
  gLastFromWorker = !eng::sdk::MainThread::IsMainThread();
  eng::sdk::MainThread::Post([e] {
    if (e.kind == AdEventKind::InitCompleted) {
      IronSourceEvents::onSdkInitializationCompletedEvent.Invoke();
      // Initialisation concerns no ad format, so it leaves before the switch, which would
      // otherwise read a format that means nothing here.
      return;
    }
    IronSourceAdInfo info = Info(e);
    switch (e.format) {
      case AdFormat::Rewarded:
        switch (e.kind) {
          case AdEventKind::Loaded: IronSourceRewardedVideoEvents::onAdAvailableEvent.Invoke(info); break;
          // The rewarded unavailable event takes no arguments, so the error is dropped;
          // interstitials and banners pass theirs on.
          case AdEventKind::LoadFailed: IronSourceRewardedVideoEvents::onAdUnavailableEvent.Invoke(); break;
          case AdEventKind::Displayed: IronSourceRewardedVideoEvents::onAdOpenedEvent.Invoke(info); break;
          case AdEventKind::DisplayFailed: IronSourceRewardedVideoEvents::onAdShowFailedEvent.Invoke(Err(e), info); break;
          // Clicks and rewards carry a default-constructed placement, so a handler should not
          // expect the name given to showRewardedVideo in it.
          case AdEventKind::Clicked: IronSourceRewardedVideoEvents::onAdClickedEvent.Invoke({}, info); break;
          case AdEventKind::Hidden: IronSourceRewardedVideoEvents::onAdClosedEvent.Invoke(info); break;
          case AdEventKind::Rewarded: IronSourceRewardedVideoEvents::onAdRewardedEvent.Invoke({}, info); break;
          default: break;
        }
        break;
      case AdFormat::Interstitial:
        switch (e.kind) {
          case AdEventKind::Loaded: IronSourceInterstitialEvents::onAdReadyEvent.Invoke(info); break;
          case AdEventKind::LoadFailed: IronSourceInterstitialEvents::onAdLoadFailedEvent.Invoke(Err(e)); break;
          case AdEventKind::Displayed:
            // One display raises two events, opened first and show succeeded second; handlers that
            // count impressions should listen to one of them.
            IronSourceInterstitialEvents::onAdOpenedEvent.Invoke(info);
            IronSourceInterstitialEvents::onAdShowSucceededEvent.Invoke(info);
            break;
          case AdEventKind::DisplayFailed: IronSourceInterstitialEvents::onAdShowFailedEvent.Invoke(Err(e), info); break;
          case AdEventKind::Clicked: IronSourceInterstitialEvents::onAdClickedEvent.Invoke(info); break;
          case AdEventKind::Hidden: IronSourceInterstitialEvents::onAdClosedEvent.Invoke(info); break;
          default: break;
        }
        break;
      case AdFormat::Banner:
        switch (e.kind) {
          case AdEventKind::Loaded: IronSourceBannerEvents::onAdLoadedEvent.Invoke(info); break;
          case AdEventKind::LoadFailed: IronSourceBannerEvents::onAdLoadFailedEvent.Invoke(Err(e)); break;
          case AdEventKind::Clicked:
            IronSourceBannerEvents::onAdClickedEvent.Invoke(info);
            // A banner click also counts as leaving the application, so both events follow from a
            // single click, in this order.
            IronSourceBannerEvents::onAdLeftApplicationEvent.Invoke(info);
            break;
          case AdEventKind::Expanded: IronSourceBannerEvents::onAdScreenPresentedEvent.Invoke(info); break;
          case AdEventKind::Collapsed: IronSourceBannerEvents::onAdScreenDismissedEvent.Invoke(info); break;
          default: break;
        }
        break;
    }
    // Revenue has no case in the inner switches and falls through their defaults to here, so one
    // block serves all formats.
    if (e.kind == AdEventKind::Revenue) {
      IronSourceImpressionData d;
      d.adNetwork = info.adNetwork;
      d.revenue = info.revenue;
      // Packs the same values as JSON text for listeners that forward the raw data. The revenue is
      // written as a number with six decimals, for example 0.010000, and not as a string.
      d.allData = "{\"adUnit\":\"" + info.adUnit + "\",\"adNetwork\":\"" + info.adNetwork + "\",\"revenue\":" +
                  std::to_string(info.revenue) + ",\"precision\":\"BID\",\"instanceName\":\"" + info.instanceName + "\"}";
      IronSourceEvents::onImpressionDataReadyEvent.Invoke(d);
    }
  });
}

void Wire() {
  static bool done = false;
  // Called every time, ahead of the check, while the sink and the shutdown hook below are set up
  // once per process. Adding the hook on each Agent() call would pile up copies of it.
  AdSandbox::Install();
  if (done) return;
  done = true;
  AdSandbox::Get().SetSink(AdNet::LevelPlay, &Raise);
  eng::Engine::AddShutdownHook([] { A().Reset(); });
}

bool IsTablet() {
  // A screen that reports no density counts as 160 dpi, where one pixel is one dp; this also
  // prevents a division by zero.
  float dpi = eng::Screen::dpi() > 0 ? eng::Screen::dpi() : 160;
  int shortSide = std::min(eng::Screen::width(), eng::Screen::height());
  // The shorter side is used so that rotating the device does not change the answer. 1200 pixels
  // at 320 dpi are 600 dp, a tablet; 1080 pixels at 420 dpi are about 411 dp, a phone.
  return shortSide / (dpi / 160.0f) >= 600;
}

}  // namespace

IronSourceAgent* IronSource::Agent() {
  Wire();
  return &A();
}

std::string IronSource::pluginVersion() { return "7.9.0-sandbox"; }

bool IronSource::LastEventCameFromWorker() { return gLastFromWorker; }

// Assigns a new agent over the old one, which clears the key, metadata, counters and banner state.
// The sandbox is not told, so ads it has loaded are not affected by this line.
void IronSourceAgent::Reset() { *this = IronSourceAgent(); }

void IronSourceAgent::validateIntegration() {
  ++integrationChecks_;
  eng::Log::Info("IronSource: integration check (sandbox)\n" + AdSandbox::Get().StateText());
  // The state always goes to the log; the panel opens only when the sandbox options ask for it.
  if (AdSandbox::Get().options().integrationPanel) AdSandbox::Get().OpenStatePanel();
}

void IronSourceAgent::setMetaData(const std::string& key, const std::string& value) { meta_[key] = value; }

std::string IronSourceAgent::metaData(const std::string& key) const {
  auto it = meta_.find(key);
  // A key that was never set and one set to an empty text give the same result. Using find keeps a
  // lookup from adding the key.
  return it == meta_.end() ? std::string() : it->second;
}

void IronSourceAgent::init(const std::string& appKey) {
  appKey_ = appKey;
  initRequested_ = true;
  // An empty key is logged but does not stop initialisation. Completion is announced later by the
  // sandbox through Raise.
  if (appKey.empty()) eng::Log::Error("IronSource: init without an app key");
  AdSandbox::Get().Initialize(AdNet::LevelPlay);
}

void IronSourceAgent::onApplicationPause(bool isPaused) {
  // Only recorded here: neither this notice nor SetPauseGame is passed to the sandbox.
  paused_ = isPaused;
  ++pauseNotices_;
}

void IronSourceAgent::SetPauseGame(bool pause) { pauseGame_ = pause; }

bool IronSourceAgent::isInterstitialReady() {
  return AdSandbox::Get().IsReady(AdNet::LevelPlay, AdFormat::Interstitial, IronSource::kInterstitialUnit);
}
void IronSourceAgent::loadInterstitial() {
  AdSandbox::Get().Load(AdNet::LevelPlay, AdFormat::Interstitial, IronSource::kInterstitialUnit);
}
void IronSourceAgent::showInterstitial() {
  // The last argument is the placement name; the caller cannot choose another, and the rewarded
  // show likewise has a fixed one.
  AdSandbox::Get().Show(AdNet::LevelPlay, AdFormat::Interstitial, IronSource::kInterstitialUnit, "DefaultInterstitial");
}
bool IronSourceAgent::isRewardedVideoAvailable() {
  return AdSandbox::Get().IsReady(AdNet::LevelPlay, AdFormat::Rewarded, IronSource::kRewardedUnit);
}
void IronSourceAgent::loadRewardedVideo() {
  AdSandbox::Get().Load(AdNet::LevelPlay, AdFormat::Rewarded, IronSource::kRewardedUnit);
}
void IronSourceAgent::showRewardedVideo() {
  AdSandbox::Get().Show(AdNet::LevelPlay, AdFormat::Rewarded, IronSource::kRewardedUnit, "DefaultRewardedVideo");
}

void IronSourceAgent::loadBanner(const IronSourceBannerSize& size, IronSourceBannerPosition position) {
  (void)position;  // the sandbox draws LevelPlay's banner at the top, the only place the game asks for
  // Set when the banner is requested, before it is known whether the load succeeds; only
  // destroyBanner or a reset clears it.
  hasBanner_ = true;
  bannerSize_ = size;
  eng::sdk::BannerSpec spec;
  bool tablet = IsTablet();
  spec.widthDp = static_cast<float>(size.width);
  spec.heightDp = static_cast<float>(size.height);
  // Recognised by its description text, so a caller's own size with that text is treated the same
  // way: 728 by 90 dp on a tablet, 320 by 50 on a phone, whatever width and height it holds.
  if (size.description == "SMART") {
    spec.widthDp = tablet ? 728 : 320;
    spec.heightDp = tablet ? 90 : 50;
    spec.adaptive = true;
  }
  // Lets any other size ask for adaptive layout through its own flag without undoing the choice
  // made for SMART.
  spec.adaptive = spec.adaptive || size.adaptive;
  // The banner appears as soon as it has loaded, without a displayBanner call; that one is for
  // bringing it back after hideBanner.
  spec.showWhenLoaded = true;
  AdSandbox::Get().LoadBanner(AdNet::LevelPlay, IronSource::kBannerUnit, spec);
}

void IronSourceAgent::destroyBanner() {
  hasBanner_ = false;
  AdSandbox::Get().DestroyBanner(AdNet::LevelPlay, IronSource::kBannerUnit);
}
void IronSourceAgent::displayBanner() { AdSandbox::Get().SetBannerVisible(AdNet::LevelPlay, IronSource::kBannerUnit, true); }
// Hiding changes visibility only and keeps hasBanner_ set, so displayBanner can show the same
// banner again; after destroyBanner a new loadBanner is needed.
void IronSourceAgent::hideBanner() { AdSandbox::Get().SetBannerVisible(AdNet::LevelPlay, IronSource::kBannerUnit, false); }

// Drops the agent's state and every subscription, so handlers of one test are not called in the
// next. The sink stays connected, because Wire's flag is untouched and would not connect it again.
void IronSource::ResetForTests() {
  A().Reset();
  IronSourceEvents::onSdkInitializationCompletedEvent.Clear();
  IronSourceEvents::onImpressionDataReadyEvent.Clear();
  IronSourceRewardedVideoEvents::onAdOpenedEvent.Clear();
  IronSourceRewardedVideoEvents::onAdClosedEvent.Clear();
  IronSourceRewardedVideoEvents::onAdAvailableEvent.Clear();
  IronSourceRewardedVideoEvents::onAdUnavailableEvent.Clear();
  IronSourceRewardedVideoEvents::onAdShowFailedEvent.Clear();
  IronSourceRewardedVideoEvents::onAdRewardedEvent.Clear();
  IronSourceRewardedVideoEvents::onAdClickedEvent.Clear();
  IronSourceInterstitialEvents::onAdReadyEvent.Clear();
  IronSourceInterstitialEvents::onAdLoadFailedEvent.Clear();
  IronSourceInterstitialEvents::onAdOpenedEvent.Clear();
  IronSourceInterstitialEvents::onAdClickedEvent.Clear();
  IronSourceInterstitialEvents::onAdShowSucceededEvent.Clear();
  IronSourceInterstitialEvents::onAdShowFailedEvent.Clear();
  IronSourceInterstitialEvents::onAdClosedEvent.Clear();
  IronSourceBannerEvents::onAdLoadedEvent.Clear();
  IronSourceBannerEvents::onAdLoadFailedEvent.Clear();
  IronSourceBannerEvents::onAdClickedEvent.Clear();
  IronSourceBannerEvents::onAdScreenPresentedEvent.Clear();
  IronSourceBannerEvents::onAdScreenDismissedEvent.Clear();
  IronSourceBannerEvents::onAdLeftApplicationEvent.Clear();
}
