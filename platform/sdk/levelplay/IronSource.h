#pragma once
// Stand-in for the ironSource LevelPlay mediation SDK: the calls the game makes and the events it
// gets back, nothing more. Its back-end is the ad sandbox (platform/sdk/adsandbox); its events are
// raised on the sandbox's worker thread and carried to the main thread before any handler runs.
#include <map>
#include <string>

#include "platform/sdk/SdkEvent.h"
#include "platform/sdk/adsandbox/AdSandbox.h"

struct IronSourceAdInfo {
  std::string auctionId, adUnit, adNetwork, instanceName;
  double revenue = 0;
  long latencyMillis = 0;
  std::string ToString() const;
};

struct IronSourceError {
  int code = 0;
  std::string description;
  int getCode() const { return code; }
  std::string getDescription() const { return description; }
  std::string ToString() const;
};

struct IronSourcePlacement {
  std::string placementName = "DefaultRewardedVideo";
  std::string rewardName = "coins";
  int rewardAmount = 1;
  std::string ToString() const;
};

struct IronSourceImpressionData {
  std::string allData;  // the whole impression record as text
  std::string adNetwork;
  double revenue = 0;
  std::string ToString() const { return allData; }
};

// The SDK's banner sizes (its own constants).
struct IronSourceBannerSize {
  std::string description;
  int width = 0, height = 0;
  bool adaptive = false;
  static const IronSourceBannerSize BANNER;     // 320 x 50
  static const IronSourceBannerSize LARGE;      // 320 x 90
  static const IronSourceBannerSize RECTANGLE;  // 300 x 250
  static const IronSourceBannerSize SMART;      // 320 x 50 on phones, 728 x 90 on tablets, full width
  void SetAdaptive(bool on) { adaptive = on; }
};

enum class IronSourceBannerPosition { TOP, BOTTOM };

class IronSourceAgent {
 public:
  void validateIntegration();
  void setMetaData(const std::string& key, const std::string& value);
  void init(const std::string& appKey);
  void onApplicationPause(bool isPaused);
  void SetPauseGame(bool pause);
  bool isInterstitialReady();
  void loadInterstitial();
  void showInterstitial();
  bool isRewardedVideoAvailable();
  void loadRewardedVideo();
  void showRewardedVideo();
  void loadBanner(const IronSourceBannerSize& size, IronSourceBannerPosition position);
  void destroyBanner();
  void displayBanner();
  void hideBanner();

  // Stand-in read-outs.
  std::string appKey() const { return appKey_; }
  bool initRequested() const { return initRequested_; }
  bool paused() const { return paused_; }
  int pauseNotices() const { return pauseNotices_; }
  bool pauseGame() const { return pauseGame_; }
  int integrationChecks() const { return integrationChecks_; }
  std::string metaData(const std::string& key) const;
  bool hasBanner() const { return hasBanner_; }
  IronSourceBannerSize bannerSize() const { return bannerSize_; }
  void Reset();

 private:
  std::string appKey_;
  bool initRequested_ = false;
  bool paused_ = false;
  int pauseNotices_ = 0;
  bool pauseGame_ = false;
  int integrationChecks_ = 0;
  std::map<std::string, std::string> meta_;
  bool hasBanner_ = false;
  IronSourceBannerSize bannerSize_;
};

class IronSource {
 public:
  static IronSourceAgent* Agent();
  static std::string pluginVersion();
  static std::string unityVersion() { return "vostrel"; }
  // Units the sandbox files LevelPlay's ads under (LevelPlay has one ad per format per app).
  static constexpr const char* kInterstitialUnit = "DefaultInterstitial";
  static constexpr const char* kRewardedUnit = "DefaultRewardedVideo";
  static constexpr const char* kBannerUnit = "DefaultBanner";
  // Every subscription off and the agent fresh (tests).
  static void ResetForTests();
  static bool LastEventCameFromWorker();
};

template <class... A>
using IronSourceEvent = eng::sdk::SdkEvent<A...>;

struct IronSourceEvents {
  static IronSourceEvent<> onSdkInitializationCompletedEvent;
  static IronSourceEvent<IronSourceImpressionData> onImpressionDataReadyEvent;
};

struct IronSourceRewardedVideoEvents {
  static IronSourceEvent<IronSourceAdInfo> onAdOpenedEvent;
  static IronSourceEvent<IronSourceAdInfo> onAdClosedEvent;
  static IronSourceEvent<IronSourceAdInfo> onAdAvailableEvent;
  static IronSourceEvent<> onAdUnavailableEvent;
  static IronSourceEvent<IronSourceError, IronSourceAdInfo> onAdShowFailedEvent;
  static IronSourceEvent<IronSourcePlacement, IronSourceAdInfo> onAdRewardedEvent;
  static IronSourceEvent<IronSourcePlacement, IronSourceAdInfo> onAdClickedEvent;
};

struct IronSourceInterstitialEvents {
  static IronSourceEvent<IronSourceAdInfo> onAdReadyEvent;
  static IronSourceEvent<IronSourceError> onAdLoadFailedEvent;
  static IronSourceEvent<IronSourceAdInfo> onAdOpenedEvent;
  static IronSourceEvent<IronSourceAdInfo> onAdClickedEvent;
  static IronSourceEvent<IronSourceAdInfo> onAdShowSucceededEvent;
  static IronSourceEvent<IronSourceError, IronSourceAdInfo> onAdShowFailedEvent;
  static IronSourceEvent<IronSourceAdInfo> onAdClosedEvent;
};

struct IronSourceBannerEvents {
  static IronSourceEvent<IronSourceAdInfo> onAdLoadedEvent;
  static IronSourceEvent<IronSourceError> onAdLoadFailedEvent;
  static IronSourceEvent<IronSourceAdInfo> onAdClickedEvent;
  static IronSourceEvent<IronSourceAdInfo> onAdScreenPresentedEvent;
  static IronSourceEvent<IronSourceAdInfo> onAdScreenDismissedEvent;
  static IronSourceEvent<IronSourceAdInfo> onAdLeftApplicationEvent;
};
