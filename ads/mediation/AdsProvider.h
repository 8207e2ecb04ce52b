#pragma once
// Fetches the remote ad configuration once per launch and applies it to AddIds and Adds.
// Is_JsonLoaded becomes true when the step is over, whatever happened: a request that fails,
// stalls past the time-out or brings a bad document leaves the built-in values in force.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"

class AdsProvider : public eng::Component {
  VOSTREL_COMPONENT(AdsProvider)

  static constexpr const char* KEY_IOS = "iOS";
  static constexpr const char* KEY_ANDROID = "Android";

  // One entry of the document; an absent member has no value.
  struct AdIdsData {
    std::optional<std::string> AppLovinInterstitialId, AppLovinRVId, AppLovinBannerId, LevelPlayAppkey,
        ad_miss_count, AdsPercentage, ad_provider, ad_provider_Banner, DisableInhouse, DisableAds;
  };

  static bool Is_JsonLoaded;
  static bool IdsMatched;

  // Seconds the download may take before it is given up, on the game's real time and the wall
  // clock both (scene data).
  float timeoutSeconds = 10.0f;

  void Start() override;

  // Applies a document's text as the download routine does; false (with one error line) when
  // the text is not a usable document, which then changes nothing. Exposed for tests.
  bool ApplyDocument(const std::string& text);
  // The "ad_miss_count" rule: a 32-bit decimal with blanks and a sign allowed, else 0.
  static int ParseMissCount(const std::string& text);
  // What the step did, for the dump: "no link", "downloading", "applied", "failed: ...".
  const std::string& state() const { return state_; }
  // Back to the start of a run (tests).
  static void ResetFlags();

 private:
  eng::Routine Download();
  void AssignIds(const AdIdsData& d);
  bool IsIdsMatched() const;

  std::string AdIdsJson;
  std::vector<std::string> AddidsFromScript;
  std::vector<std::optional<std::string>> AddidsFromjson;
  std::string state_ = "not started";
};
