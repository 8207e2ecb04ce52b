#pragma once
// Guarded pass-throughs to the ads facade for scene controls and the ads layer's analytics.
// Each call but the last two swallows any failure (a missing facade included) without a line.
#include <functional>
#include <string>

class AdsManager {
 public:
  static void Interstitial_Ad();
  static void Interstitial_Ad_WithAdLoading(float time, bool ConsiderTime);
  static void Rewarded_Ad(std::function<void()> m_Reward);
  // Reports an event to analytics.
  static void Analytics(std::string str);
  static void Rate_Us();
  // The native rating dialog always, or with `hasProbility` about every second call.
  static void ShowNativeRating(bool hasProbility);
  static void MoreGames();
  static void RestrictAppOpen();
  // Assets live for the whole run on this platform: nothing to release.
  static void Unload_Resources() {}
  // True when a uniform value in [0, 1] is below `val`.
  static bool ProbabilityCheck(float val);

  // Where Analytics sends its events: VelaAnalytics (tests replace it); empty: dropped.
  static std::function<void(const std::string&)> analyticsForward;
};
