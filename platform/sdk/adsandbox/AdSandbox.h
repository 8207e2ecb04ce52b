#pragma once
// The simulated ad back-end behind the two network stand-ins (platform/sdk/max, levelplay). It
// does to the game what real mediation SDKs do: loads that take time and sometimes find no fill
// or fail, shows that fail ("not ready", "already showing"), rewards before or after the close or
// never, duplicated or missing events, banners that fail to load, and every event raised on a
// worker thread. A seed makes a run repeat exactly: random draws happen on the main thread in
// call order, and the worker fires events only when the frame hands it the time, then waits.
//
// Configured from assets/config/adsandbox.json and the command line (see docs/ad-sandbox.md).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace eng::sdk {

enum class AdNet { Max = 0, LevelPlay = 1 };
enum class AdFormat { Interstitial, Rewarded, Banner };
const char* AdNetName(AdNet n);        // "max", "levelplay"
const char* AdFormatName(AdFormat f);  // "interstitial", "rewarded", "banner"

// [SECTION] options
struct FormatOptions {
  double fill = 1;               // share of loads that find an ad
  double loadLatencyMin = 0.3;   // seconds of real time a load takes, drawn in [min, max]
  double loadLatencyMax = 1.2;
  double loadFailure = 0;        // share of loads that fail with a network error (before fill)
  double displayFailure = 0;     // share of shows of a ready ad that fail to display
};

struct NetworkOptions {
  std::vector<std::string> networks;  // mediated networks an ad may come from
  double initLatency = 0.4;
  FormatOptions interstitial, rewarded, banner;
  double rewardBeforeClose = 0.8;  // rewarded shows that pay before the close...
  double rewardAfterClose = 0.15;  // ...after it; the rest never pay
  double duplicateReward = 0;      // paying shows whose reward event comes twice
  double missingEvent = 0;         // shows whose displayed/opened event never comes
  double revenueMin = 0.0005, revenueMax = 0.02;  // dollars per impression
  FormatOptions& Of(AdFormat f);
  const FormatOptions& Of(AdFormat f) const;
};

struct SandboxOptions {
  uint64_t seed = 1;
  bool workerThread = true;        // false: events raised on the main thread (debugging)
  double adLength = 5;             // seconds before a full-screen ad may be closed
  double headlessCloseAfter = 6;   // headless runs close a full-screen ad after this long
  double windowCloseAfter = 0;     // windowed runs: 0 leaves the close to the player
  double lateRewardDelay = 0.5;    // a reward after the close comes this long after it
  bool pauseAppWhileShowing = true;  // a full-screen ad pauses the app as on a phone
  bool integrationPanel = false;   // the integration check opens the state panel too
  NetworkOptions max, levelplay;
  NetworkOptions& Of(AdNet n) { return n == AdNet::Max ? max : levelplay; }
  const NetworkOptions& Of(AdNet n) const { return n == AdNet::Max ? max : levelplay; }
};

// Built-in values (what an absent file gives).
SandboxOptions DefaultSandboxOptions();
// Reads options from a JSON document over the defaults; problems name the member and keep the
// default for it.
SandboxOptions SandboxOptionsFromJson(const nlohmann::json& j, std::vector<std::string>& problems);
// Applies "path.to.member=value" (value as JSON, or a bare word as text) to a document; false
// with `error` for a malformed override.
bool ApplySandboxOverride(nlohmann::json& doc, const std::string& assignment, std::string& error);

// [SECTION] events
enum class AdEventKind {
  InitCompleted, Loaded, LoadFailed, Displayed, DisplayFailed, Clicked, Hidden, Rewarded, Revenue,
  Expanded, Collapsed
};
const char* AdEventKindName(AdEventKind k);

struct AdInfo {
  std::string adUnitId;
  std::string networkName;
  std::string placement;
  AdFormat format = AdFormat::Interstitial;
  double revenue = 0;
  long latencyMillis = 0;
  std::string ToString() const;
};

struct AdError {
  int code = 0;
  std::string message;
  long latencyMillis = 0;
  std::string ToString() const;
};

// Error codes the stand-ins hand on (shaped like the SDKs' own).
namespace adcode {
constexpr int kNoFill = 204;
constexpr int kNetwork = -1009;
constexpr int kNotReady = -24;
constexpr int kAlreadyShowing = -23;
constexpr int kDisplayFailed = -4205;
constexpr int kNotInitialised = -5601;
}  // namespace adcode

struct AdEvent {
  AdNet net = AdNet::Max;
  AdEventKind kind = AdEventKind::InitCompleted;
  AdFormat format = AdFormat::Interstitial;
  std::string unit;
  AdInfo info;
  AdError error;
  double time = 0;  // real time it was raised
  std::string Line() const;  // "12.300 max interstitial Loaded unit network" (the history)
};

// [SECTION] state read-outs
struct AdUnitState {
  std::string unit;
  AdFormat format = AdFormat::Interstitial;
  bool loading = false;
  bool ready = false;
  std::string lastResult = "none";  // "loaded", "no fill", "network error", "none"
  int requests = 0;
  int fills = 0;
};

struct BannerSpec {
  float widthDp = 320, heightDp = 50;
  bool adaptive = false;  // full screen width
  bool showWhenLoaded = false;
};

struct BannerState {
  uint64_t id = 0;
  AdNet net = AdNet::Max;
  std::string unit;
  BannerSpec spec;
  bool loaded = false;
  bool visible = false;
  std::string networkName;
};

struct ShownAd {
  AdNet net = AdNet::Max;
  AdFormat format = AdFormat::Interstitial;
  std::string unit;
  AdInfo info;
  double openedAt = 0;
  int rewardPlan = 0;  // 0 none, 1 before the close, 2 after it
  bool duplicate = false;
};

class AdSandbox {
 public:
  using Sink = std::function<void(const AdEvent&)>;  // runs on the worker thread

  static AdSandbox& Get();
  ~AdSandbox();

  // Takes new options, reseeds and forgets every unit, banner and pending event.
  void Configure(const SandboxOptions& o);
  const SandboxOptions& options() const { return opt_; }
  // Reads assets/config/adsandbox.json (or `file`), applies `overrides` and configures; returns
  // the problems found (each also logged).
  std::vector<std::string> ConfigureFromFile(const std::string& file, const std::vector<std::string>& overrides);
  // Called by a stand-in with the function that hands its events on.
  void SetSink(AdNet n, Sink s);

  // [SECTION] SDK side (main thread)
  void Initialize(AdNet n);
  bool IsInitialized(AdNet n) const;
  // True once the game started either network: its ads will be drawn some time.
  bool AnyNetworkStarted() const { return nets_[0].initialising || nets_[1].initialising; }
  // Starts a load unless one is running or an ad is ready.
  void Load(AdNet n, AdFormat f, const std::string& unit);
  bool IsReady(AdNet n, AdFormat f, const std::string& unit) const;
  void Show(AdNet n, AdFormat f, const std::string& unit, const std::string& placement);
  void LoadBanner(AdNet n, const std::string& unit, const BannerSpec& spec);
  void SetBannerVisible(AdNet n, const std::string& unit, bool visible);
  void SetBannerSpec(AdNet n, const std::string& unit, const BannerSpec& spec);
  void DestroyBanner(AdNet n, const std::string& unit);
  // Opens the state panel of both networks (mediation debugger, integration check).
  void OpenStatePanel();
  void CloseStatePanel();
  bool StatePanelOpen() const { return statePanel_; }

  // [SECTION] player side (main thread)
  const std::optional<ShownAd>& shown() const { return shown_; }
  // Seconds until the close button works (0 once it does); -1 with no ad up.
  double Countdown() const;
  // Closes the full-screen ad; `early` skips it before its end (a rewarded ad then pays nothing).
  void Close(bool early);
  void ClickShown();
  void ClickBanner();

  // [SECTION] read-outs (main thread)
  std::vector<AdUnitState> Units(AdNet n) const;
  std::optional<BannerState> VisibleBanner() const;
  // The same without a copy (for the per-frame view); valid until the banners change.
  const BannerState* VisibleBannerState() const;
  std::vector<BannerState> Banners() const;
  // Every event raised so far, oldest first (capped).
  std::vector<std::string> History() const;
  std::size_t PendingEvents() const;
  // Text of the state panel (also its dump).
  std::string StateText() const;

  // Once per frame, first in the input stage: fires due events on the worker and waits for it.
  void Tick();
  // Adds the frame hook and the shutdown reset once per process.
  static void Install();

 private:
  AdSandbox();
  struct Pending {
    double due = 0;
    uint64_t seq = 0;
    AdEvent ev;
    // State change made when the event fires; false drops the event (its banner is gone).
    std::function<bool()> apply;
  };
  struct Unit {
    AdUnitState st;
  };
  struct NetState {
    bool initialising = false, initialised = false;
    std::map<std::pair<int, std::string>, Unit> units;
  };
  void Schedule(double delay, AdEvent ev, std::function<bool()> apply = {});
  void Fire(double now);  // runs on the worker (or main when workerThread is off)
  void WorkerLoop();
  void StartWorker();
  void StopWorker();
  // Each network draws from its own stream, so the order in which the game talks to the two
  // networks does not change what either one does.
  double Draw(AdNet n);  // [0, 1)
  double Between(AdNet n, double a, double b);
  std::string PickNetwork(AdNet n);
  AdInfo MakeInfo(AdNet n, AdFormat f, const std::string& unit, const std::string& placement, double latency);
  void SetAppPaused(bool paused);
  void Reseed();
  void Reset();

  SandboxOptions opt_;
  std::mt19937_64 rng_[2];
  NetState nets_[2];
  std::vector<BannerState> banners_;
  std::optional<ShownAd> shown_;
  bool statePanel_ = false;
  bool pausedApp_ = false;
  bool audioWasPaused_ = false;
  Sink sinks_[2];
  std::vector<Pending> pending_;
  uint64_t seq_ = 0;
  uint64_t bannerIds_ = 0;
  std::vector<std::string> history_;

  struct Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace eng::sdk
