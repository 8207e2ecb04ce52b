#pragma once
// The values that steer the ads layer: banner kind, network order, half rate and the two
// switches. Built-in values and scene data first; the remote document retunes them through the
// setters. Lives on the persistent ads object and asks for the run's first banner.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Adds : public eng::Component {
  VOSTREL_COMPONENT(Adds)

  enum class BannerType { TopBanner = 0, SmartBanner = 1, None = 2 };
  enum class AdsPercentage { P100 = 0, P50 = 1 };
  enum class AdPrefKey { IronSource = 0, Max = 1 };
  enum class Status { Yes = 0, No = 1 };
  enum class Memory { None = 0, _1GB = 1, _2GB = 2, _3GB = 3, _4GB = 4 };

  BannerType Banner = BannerType::None;
  Status DisableAds = Status::No;
  Status DisableInhouse = Status::No;
  AdPrefKey PrefKey = AdPrefKey::IronSource;
  AdPrefKey BannerPrefKey = AdPrefKey::Max;
  AdsPercentage Ads = AdsPercentage::P100;
  Memory LowMemoryDevice = Memory::_2GB;
  // Seconds of game time before the first banner request.
  float firstBannerDelay = 7.0f;

  static eng::Ref<Adds> instance;
  static Adds* Instance() { return instance.Get(); }

  // Ads switched off (false when there is no Adds at all).
  static bool AdsOff();
  // In-house ads switched off (false when there is no Adds at all).
  static bool InhouseOff();

  void Awake() override;
  void Start() override;

  // P50 only for exactly "50".
  void SetAdsPercentage(std::string Percentage);
  // Ads off for a case-insensitive "yes"; switching off hides every ad at once.
  void SetAdsStatus(std::string isActive);
  // In-house off for a case-insensitive "yes"; nothing is hidden.
  void SetInhouseAdsStatus(std::string isActive);
  // Network asked first, by provider name; other names log an error and change nothing.
  void SetPreference(std::string AdProvider);
  // Network serving the banner, by the same rule.
  void SetBannerPreference(std::string AdProvider);
  bool IsPortrait() const;
  bool isIpad() const;
  bool HaveMemory() const { return true; }

  int deviceMemory() const { return deviceMem; }
  int deviceMemoryNeeded() const { return deviceMemNeeded; }

 private:
  static bool CheckStatus(const std::string& Status);
  void GetMemory();
  eng::Routine FirstFrame();

  int deviceMem = 0;
  int deviceMemNeeded = 0;
};

const char* ToString(Adds::BannerType v);
const char* ToString(Adds::AdPrefKey v);
const char* ToString(Adds::AdsPercentage v);
const char* ToString(Adds::Status v);
