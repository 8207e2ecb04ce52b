#pragma once
// Stand-in for the AppLovin MAX mediation SDK: the calls the game makes and the events it gets
// back, nothing more. Its back-end is the ad sandbox (platform/sdk/adsandbox); its events are
// raised on the sandbox's worker thread and carried to the main thread before any handler runs.
#include <string>

#include "platform/sdk/SdkEvent.h"
#include "platform/sdk/adsandbox/AdSandbox.h"

namespace MaxSdkBase {

using AdInfo = eng::sdk::AdInfo;

struct ErrorInfo {
  int Code = 0;
  std::string Message;
  long LatencyMillis = 0;
  std::string ToString() const;
};

struct Reward {
  std::string Label;
  int Amount = 0;
};

enum class BannerPosition { TopLeft, TopCenter, TopRight, Centered, CenterLeft, CenterRight, BottomLeft, BottomCenter, BottomRight };

struct SdkConfiguration {
  bool IsSuccessfullyInitialized = false;
};

}  // namespace MaxSdkBase

class MaxSdk {
 public:
  using BannerPosition = MaxSdkBase::BannerPosition;

  static void SetSdkKey(const std::string& key);
  static void InitializeSdk();
  static bool IsInitialized();
  static void SetExtraParameter(const std::string& key, const std::string& value);
  static std::string ExtraParameter(const std::string& key);  // stand-in read-out

  static void LoadInterstitial(const std::string& adUnitId);
  static bool IsInterstitialReady(const std::string& adUnitId);
  static void ShowInterstitial(const std::string& adUnitId, const std::string& placement = "",
                               const std::string& customData = "");

  static void LoadRewardedAd(const std::string& adUnitId);
  static bool IsRewardedAdReady(const std::string& adUnitId);
  static void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = "",
                             const std::string& customData = "");

  // Creating a banner starts its load; it shows once ShowBanner was called and it has loaded.
  static void CreateBanner(const std::string& adUnitId, BannerPosition position);
  static void SetBannerWidth(const std::string& adUnitId, float width);
  static void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value);
  static void ShowBanner(const std::string& adUnitId);
  static void HideBanner(const std::string& adUnitId);
  static void DestroyBanner(const std::string& adUnitId);
  static void UpdateBannerPosition(const std::string& adUnitId, BannerPosition position);
  // Stand-in read-outs of the banner as the game configured it.
  struct BannerSetup {
    bool exists = false;
    BannerPosition position = BannerPosition::TopCenter;
    float width = 0;  // 0: the SDK's default
    bool adaptive = false;
    bool shown = false;
  };
  static BannerSetup Banner(const std::string& adUnitId);

  static void ShowMediationDebugger();

  // The whole stand-in back to a fresh process (tests, engine shutdown): keys, parameters and
  // every subscription.
  static void ResetForTests();
  // Whether the last event was raised off the main thread before it was carried over.
  static bool LastEventCameFromWorker();
};

namespace MaxSdkCallbacks {

using AdInfo = MaxSdkBase::AdInfo;
using ErrorInfo = MaxSdkBase::ErrorInfo;
using Reward = MaxSdkBase::Reward;
template <class... A>
using Event = eng::sdk::SdkEvent<A...>;

extern Event<MaxSdkBase::SdkConfiguration> OnSdkInitializedEvent;

struct Interstitial {
  static Event<std::string, AdInfo> OnAdLoadedEvent;
  static Event<std::string, ErrorInfo> OnAdLoadFailedEvent;
  static Event<std::string, AdInfo> OnAdDisplayedEvent;
  static Event<std::string, ErrorInfo, AdInfo> OnAdDisplayFailedEvent;
  static Event<std::string, AdInfo> OnAdClickedEvent;
  static Event<std::string, AdInfo> OnAdHiddenEvent;
  static Event<std::string, AdInfo> OnAdRevenuePaidEvent;
};

struct Rewarded {
  static Event<std::string, AdInfo> OnAdLoadedEvent;
  static Event<std::string, ErrorInfo> OnAdLoadFailedEvent;
  static Event<std::string, AdInfo> OnAdDisplayedEvent;
  static Event<std::string, ErrorInfo, AdInfo> OnAdDisplayFailedEvent;
  static Event<std::string, AdInfo> OnAdClickedEvent;
  static Event<std::string, AdInfo> OnAdHiddenEvent;
  static Event<std::string, Reward, AdInfo> OnAdReceivedRewardEvent;
  static Event<std::string, AdInfo> OnAdRevenuePaidEvent;
};

struct Banner {
  static Event<std::string, AdInfo> OnAdLoadedEvent;
  static Event<std::string, ErrorInfo> OnAdLoadFailedEvent;
  static Event<std::string, AdInfo> OnAdClickedEvent;
  static Event<std::string, AdInfo> OnAdRevenuePaidEvent;
  static Event<std::string, AdInfo> OnAdExpandedEvent;
  static Event<std::string, AdInfo> OnAdCollapsedEvent;
};

}  // namespace MaxSdkCallbacks
