/*
 * Forwards the game's MAX calls to the ad sandbox and turns the sandbox's events back into typed
 * callbacks. Initialising, loading, showing a full-screen ad and creating a banner go through Wire
 * first, which registers Raise as the event sink. Raise posts a copy of each event to the main
 * thread, where the ad format and event kind pick the callback to invoke. The key, extra
 * parameters and banner setups the game made sit in one shared State. A new banner width or
 * adaptive flag is recorded there first, then sent on as a freshly computed spec.
 */
#include "platform/sdk/max/MaxSdk.h"

#include <atomic>
#include <map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/sdk/MainThread.h"
#include "platform/ui/Screen.h"

using eng::sdk::AdEvent;
using eng::sdk::AdEventKind;
using eng::sdk::AdFormat;
using eng::sdk::AdNet;
using eng::sdk::AdSandbox;

namespace MaxSdkCallbacks {
// Ad events carry the ad unit id first, so one handler can serve several units. A load failure
// carries only the error, while a display failure carries the ad's info as well.
Event<MaxSdkBase::SdkConfiguration> OnSdkInitializedEvent;
Event<std::string, AdInfo> Interstitial::OnAdLoadedEvent;
Event<std::string, ErrorInfo> Interstitial::OnAdLoadFailedEvent;
Event<std::string, AdInfo> Interstitial::OnAdDisplayedEvent;
Event<std::string, ErrorInfo, AdInfo> Interstitial::OnAdDisplayFailedEvent;
Event<std::string, AdInfo> Interstitial::OnAdClickedEvent;
Event<std::string, AdInfo> Interstitial::OnAdHiddenEvent;
Event<std::string, AdInfo> Interstitial::OnAdRevenuePaidEvent;
Event<std::string, AdInfo> Rewarded::OnAdLoadedEvent;
Event<std::string, ErrorInfo> Rewarded::OnAdLoadFailedEvent;
Event<std::string, AdInfo> Rewarded::OnAdDisplayedEvent;
Event<std::string, ErrorInfo, AdInfo> Rewarded::OnAdDisplayFailedEvent;
Event<std::string, AdInfo> Rewarded::OnAdClickedEvent;
Event<std::string, AdInfo> Rewarded::OnAdHiddenEvent;
Event<std::string, Reward, AdInfo> Rewarded::OnAdReceivedRewardEvent;
Event<std::string, AdInfo> Rewarded::OnAdRevenuePaidEvent;
Event<std::string, AdInfo> Banner::OnAdLoadedEvent;
Event<std::string, ErrorInfo> Banner::OnAdLoadFailedEvent;
Event<std::string, AdInfo> Banner::OnAdClickedEvent;
Event<std::string, AdInfo> Banner::OnAdRevenuePaidEvent;
Event<std::string, AdInfo> Banner::OnAdExpandedEvent;
Event<std::string, AdInfo> Banner::OnAdCollapsedEvent;
}  // namespace MaxSdkCallbacks

std::string MaxSdkBase::ErrorInfo::ToString() const {
  return "Code: " + std::to_string(Code) + ", Message: " + Message + ", LatencyMillis: " + std::to_string(LatencyMillis);
}

namespace {

struct State {
  std::string key;
  bool initRequested = false;
  std::map<std::string, std::string> extras;
  std::map<std::string, MaxSdk::BannerSetup> banners;
  // Atomic because Raise writes it on the sandbox's thread while LastEventCameFromWorker reads it
  // from the caller's.
  std::atomic<bool> lastFromWorker{false};
};

// A function-local static is built on first use, and the language makes that first use
// thread-safe, which matters because Raise also comes here from the worker.
State& S() {
  static State s;
  return s;
}

// Fills ErrorInfo by position, so the order must stay Code, Message, LatencyMillis.
MaxSdkBase::ErrorInfo Err(const AdEvent& e) { return {e.error.code, e.error.message, e.error.latencyMillis}; }

// Runs on the sandbox's worker thread: nothing here touches the game; the handlers run on the
// main thread from the queue.
void Raise(const AdEvent& e) {
  // Must be recorded before posting: inside the posted function the answer would describe the main
  // thread, not the thread that raised the event.
  S().lastFromWorker = !eng::sdk::MainThread::IsMainThread();
  // The event is captured by value because the function runs later, when the caller's reference
  // may no longer be valid.
  eng::sdk::MainThread::Post([e] {
    namespace cb = MaxSdkCallbacks;
    const std::string& u = e.unit;
    // Initialisation belongs to no ad format, so it is handled and left before the format switch.
    // The configuration passed on reports success in every case.
    if (e.kind == AdEventKind::InitCompleted) {
      cb::OnSdkInitializedEvent.Invoke({true});
      return;
    }
    switch (e.format) {
      case AdFormat::Interstitial:
        switch (e.kind) {
          case AdEventKind::Loaded: cb::Interstitial::OnAdLoadedEvent.Invoke(u, e.info); break;
          case AdEventKind::LoadFailed: cb::Interstitial::OnAdLoadFailedEvent.Invoke(u, Err(e)); break;
          case AdEventKind::Displayed: cb::Interstitial::OnAdDisplayedEvent.Invoke(u, e.info); break;
          case AdEventKind::DisplayFailed: cb::Interstitial::OnAdDisplayFailedEvent.Invoke(u, Err(e), e.info); break;
          case AdEventKind::Clicked: cb::Interstitial::OnAdClickedEvent.Invoke(u, e.info); break;
          case AdEventKind::Hidden: cb::Interstitial::OnAdHiddenEvent.Invoke(u, e.info); break;
          case AdEventKind::Revenue: cb::Interstitial::OnAdRevenuePaidEvent.Invoke(u, e.info); break;
          // Kinds without an interstitial callback, such as Rewarded, are dropped here.
          default: break;
        }
        break;
      case AdFormat::Rewarded:
        switch (e.kind) {
          case AdEventKind::Loaded: cb::Rewarded::OnAdLoadedEvent.Invoke(u, e.info); break;
          case AdEventKind::LoadFailed: cb::Rewarded::OnAdLoadFailedEvent.Invoke(u, Err(e)); break;
          case AdEventKind::Displayed: cb::Rewarded::OnAdDisplayedEvent.Invoke(u, e.info); break;
          case AdEventKind::DisplayFailed: cb::Rewarded::OnAdDisplayFailedEvent.Invoke(u, Err(e), e.info); break;
          case AdEventKind::Clicked: cb::Rewarded::OnAdClickedEvent.Invoke(u, e.info); break;
          case AdEventKind::Hidden: cb::Rewarded::OnAdHiddenEvent.Invoke(u, e.info); break;
          // The reward is fixed at 1 "coins" whatever the unit; only the unit id and the ad info
          // vary.
          case AdEventKind::Rewarded: cb::Rewarded::OnAdReceivedRewardEvent.Invoke(u, {"coins", 1}, e.info); break;
          case AdEventKind::Revenue: cb::Rewarded::OnAdRevenuePaidEvent.Invoke(u, e.info); break;
          default: break;
        }
        break;
      case AdFormat::Banner:
        switch (e.kind) {
          case AdEventKind::Loaded: cb::Banner::OnAdLoadedEvent.Invoke(u, e.info); break;
          case AdEventKind::LoadFailed: cb::Banner::OnAdLoadFailedEvent.Invoke(u, Err(e)); break;
          case AdEventKind::Clicked: cb::Banner::OnAdClickedEvent.Invoke(u, e.info); break;
          case AdEventKind::Revenue: cb::Banner::OnAdRevenuePaidEvent.Invoke(u, e.info); break;
          case AdEventKind::Expanded: cb::Banner::OnAdExpandedEvent.Invoke(u, e.info); break;
          case AdEventKind::Collapsed: cb::Banner::OnAdCollapsedEvent.Invoke(u, e.info); break;
          // Banners have no callback for Displayed, DisplayFailed or Hidden, so those kinds end
          // here.
          default: break;
        }
        break;
    }
  });
}

// Can be called before every operation: the sandbox install is repeated each time, but the sink
// and the shutdown hook are registered once per process, so hooks don't pile up.
void Wire() {
  static bool done = false;
  AdSandbox::Install();
  if (done) return;
  done = true;
  AdSandbox::Get().SetSink(AdNet::Max, &Raise);
  // A new world starts with a fresh SDK; the subscriptions belong to their subscribers.
  eng::Engine::AddShutdownHook([] {
    // Unlike ResetForTests, this leaves the callbacks' subscriptions in place.
    S().key.clear();
    S().initRequested = false;
    S().extras.clear();
    S().banners.clear();
  });
}

// MAX's own phone/tablet test: a short side of 600 dp or more.
bool IsTablet() {
  // A dpi of zero or less falls back to 160, where one pixel equals one dp. For example, 1080 x
  // 1920 at 420 dpi gives 1080 / 2.625, about 411 dp, a phone; 1600 x 2560 at 320 dpi gives 800
  // dp, a tablet.
  float dpi = eng::Screen::dpi() > 0 ? eng::Screen::dpi() : 160;
  int shortSide = std::min(eng::Screen::width(), eng::Screen::height());
  return shortSide / (dpi / 160.0f) >= 600;
}

// Works out the size afresh on each call, so a banner follows the screen as it is at that moment.
// The height depends on the device class alone, 90 or 50 dp.
eng::sdk::BannerSpec SpecOf(const MaxSdk::BannerSetup& b) {
  eng::sdk::BannerSpec s;
  bool tablet = IsTablet();
  s.heightDp = tablet ? 90 : 50;
  // A width set by the game wins; zero or less means the default. With width 0 a tablet gets 728 x
  // 90 and a phone 320 x 50, while a width of 400 on a phone gives 400 x 50.
  s.widthDp = b.width > 0 ? b.width : tablet ? 728 : 320;
  s.adaptive = b.adaptive;
  return s;
}

}  // namespace

void MaxSdk::SetSdkKey(const std::string& key) { S().key = key; }

void MaxSdk::InitializeSdk() {
  // The sink has to be in place before Initialize, or the completion event could be raised with
  // nobody to receive it.
  Wire();
  // A missing key is only logged; initialisation still goes ahead.
  if (S().key.empty()) eng::Log::Error("MaxSdk: no SDK key set before the initialisation");
  S().initRequested = true;
  AdSandbox::Get().Initialize(AdNet::Max);
}

// Asks the sandbox rather than initRequested, since a request alone does not mean completion.
bool MaxSdk::IsInitialized() { return AdSandbox::Get().IsInitialized(AdNet::Max); }

void MaxSdk::SetExtraParameter(const std::string& key, const std::string& value) { S().extras[key] = value; }

// Returns an empty string for a key that was never set, which looks the same as one set to an
// empty value. Using find keeps the lookup from adding an entry.
std::string MaxSdk::ExtraParameter(const std::string& key) {
  auto it = S().extras.find(key);
  return it == S().extras.end() ? std::string() : it->second;
}

void MaxSdk::LoadInterstitial(const std::string& id) { Wire(); AdSandbox::Get().Load(AdNet::Max, AdFormat::Interstitial, id); }
bool MaxSdk::IsInterstitialReady(const std::string& id) { return AdSandbox::Get().IsReady(AdNet::Max, AdFormat::Interstitial, id); }
void MaxSdk::ShowInterstitial(const std::string& id, const std::string& placement, const std::string&) {
  Wire();
  AdSandbox::Get().Show(AdNet::Max, AdFormat::Interstitial, id, placement);
}

void MaxSdk::LoadRewardedAd(const std::string& id) { Wire(); AdSandbox::Get().Load(AdNet::Max, AdFormat::Rewarded, id); }
bool MaxSdk::IsRewardedAdReady(const std::string& id) { return AdSandbox::Get().IsReady(AdNet::Max, AdFormat::Rewarded, id); }
void MaxSdk::ShowRewardedAd(const std::string& id, const std::string& placement, const std::string&) {
  Wire();
  AdSandbox::Get().Show(AdNet::Max, AdFormat::Rewarded, id, placement);
}

void MaxSdk::CreateBanner(const std::string& id, BannerPosition position) {
  Wire();
  BannerSetup b;
  b.exists = true;
  b.position = position;
  // Creating a banner again under the same id replaces its setup, so an earlier width, adaptive
  // flag and shown state return to their defaults.
  S().banners[id] = b;
  AdSandbox::Get().LoadBanner(AdNet::Max, id, SpecOf(b));
}

// Needs CreateBanner first: an unknown id is ignored, and the width is not kept for a banner
// created later.
void MaxSdk::SetBannerWidth(const std::string& id, float width) {
  auto it = S().banners.find(id);
  if (it == S().banners.end()) return;
  it->second.width = width;
  AdSandbox::Get().SetBannerSpec(AdNet::Max, id, SpecOf(it->second));
}

void MaxSdk::SetBannerExtraParameter(const std::string& id, const std::string& key, const std::string& value) {
  auto it = S().banners.find(id);
  if (it == S().banners.end()) return;
  if (key == "adaptive_banner") {
    // Only the exact text "true" turns this on; "True" or "1" turns it off. Other keys are ignored
    // without a message.
    it->second.adaptive = value == "true";
    AdSandbox::Get().SetBannerSpec(AdNet::Max, id, SpecOf(it->second));
  }
}

// Shows a banner made by CreateBanner and does nothing for an unknown or destroyed id.
void MaxSdk::ShowBanner(const std::string& id) {
  auto it = S().banners.find(id);
  if (it == S().banners.end()) return;
  it->second.shown = true;
  AdSandbox::Get().SetBannerVisible(AdNet::Max, id, true);
}

// The setup and its width stay recorded, so ShowBanner can bring the banner back without creating
// it again.
void MaxSdk::HideBanner(const std::string& id) {
  auto it = S().banners.find(id);
  if (it == S().banners.end()) return;
  it->second.shown = false;
  AdSandbox::Get().SetBannerVisible(AdNet::Max, id, false);
}

// After the erase, width, show, hide and position calls for this id do nothing until CreateBanner
// runs again. The sandbox is told even if the id was not recorded here.
void MaxSdk::DestroyBanner(const std::string& id) {
  S().banners.erase(id);
  AdSandbox::Get().DestroyBanner(AdNet::Max, id);
}

// Changes only the recorded setup, which Banner reads back; the sandbox gets no call, as its spec
// carries no position from here.
void MaxSdk::UpdateBannerPosition(const std::string& id, BannerPosition position) {
  auto it = S().banners.find(id);
  if (it != S().banners.end()) it->second.position = position;
}

// Returns a copy, so editing it does not change the banner. An unknown id gives a default setup
// with exists false.
MaxSdk::BannerSetup MaxSdk::Banner(const std::string& id) {
  auto it = S().banners.find(id);
  return it == S().banners.end() ? BannerSetup{} : it->second;
}

void MaxSdk::ShowMediationDebugger() {
  Wire();
  AdSandbox::Get().OpenStatePanel();
}

bool MaxSdk::LastEventCameFromWorker() { return S().lastFromWorker; }

// Clears this file's settings and subscriptions but leaves Wire's registration in place, so later
// events still reach Raise. A callback added above needs its own Clear here, or its handlers carry
// over from one test to the next.
void MaxSdk::ResetForTests() {
  State& s = S();
  s.key.clear();
  s.initRequested = false;
  s.extras.clear();
  s.banners.clear();
  namespace cb = MaxSdkCallbacks;
  cb::OnSdkInitializedEvent.Clear();
  cb::Interstitial::OnAdLoadedEvent.Clear();
  cb::Interstitial::OnAdLoadFailedEvent.Clear();
  cb::Interstitial::OnAdDisplayedEvent.Clear();
  cb::Interstitial::OnAdDisplayFailedEvent.Clear();
  cb::Interstitial::OnAdClickedEvent.Clear();
  cb::Interstitial::OnAdHiddenEvent.Clear();
  cb::Interstitial::OnAdRevenuePaidEvent.Clear();
  cb::Rewarded::OnAdLoadedEvent.Clear();
  cb::Rewarded::OnAdLoadFailedEvent.Clear();
  cb::Rewarded::OnAdDisplayedEvent.Clear();
  cb::Rewarded::OnAdDisplayFailedEvent.Clear();
  cb::Rewarded::OnAdClickedEvent.Clear();
  cb::Rewarded::OnAdHiddenEvent.Clear();
  cb::Rewarded::OnAdReceivedRewardEvent.Clear();
  cb::Rewarded::OnAdRevenuePaidEvent.Clear();
  cb::Banner::OnAdLoadedEvent.Clear();
  cb::Banner::OnAdLoadFailedEvent.Clear();
  cb::Banner::OnAdClickedEvent.Clear();
  cb::Banner::OnAdRevenuePaidEvent.Clear();
  cb::Banner::OnAdExpandedEvent.Clear();
  cb::Banner::OnAdCollapsedEvent.Clear();
}
