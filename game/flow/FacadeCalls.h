#pragma once
// The menu's and the level UI's doors to the ads facade and the analytics service. Each call
// throws while its layer has no live single instance, as a call on a missing instance would;
// the game's pass-throughs catch every failure, log a line and go on. The ads and services
// layers (and tests) plug in by installing a backend.
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

class FacadeCalls {
 public:
  struct Backend {
    std::function<void(float time, bool considerTime)> showAdsWithADLoading;
    std::function<void()> showRewardedAds;
    std::function<void()> showRating;
    std::function<void()> moreGames;
    std::function<void(const std::string& str)> logScreen;
  };

  // What a call throws when its layer is not there (not built in, or not started yet).
  struct MissingLayer : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  // The pass-throughs' log line for a failed call `what` ("ShowAds"): a missing layer is an
  // information line, said once per backend; any other failure is an error line every time.
  static void LogFailure(const std::string& what, const std::exception* e);

  // Replaces the backend; an empty entry makes its call fail.
  static void SetBackend(Backend b);
  // The backend the program starts with: the ad calls go to the ads facade (AddsCalling),
  // analytics to VelaAnalytics.
  static Backend Defaults();
  static const Backend& backend();

  // AddsCalling.ShowAdsWithADLoading(time, ConsiderTime).
  static void ShowAdsWithADLoading(float time, bool considerTime);
  // AddsCalling.ShowRewardedAds without a reward callback.
  static void ShowRewardedAds();
  // AddsCalling.ShowRating: the game's store page.
  static void ShowRating();
  // AddsCalling.MoreGames: the game's store page.
  static void MoreGames();
  // VelaAnalytics.LogScreen(str).
  static void LogScreen(const std::string& str);
};
