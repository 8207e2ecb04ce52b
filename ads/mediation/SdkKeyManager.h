#pragma once
// The publisher's ad accounts and their AppLovin SDK keys, from the "sdkKeys" list of
// assets/config/ads.json, read once on first use. Keys are never written to the log.
#include <string>
#include <vector>

#include "ads/mediation/ApplovinSDKProperties.h"
#include "ads/mediation/SdkKeyScriptable.h"

class SdkKeyManager {
 public:
  // The accounts in configuration order (filled on first use).
  static const std::vector<ApplovinSDKProperties>& Sdk_Keys();
  // The packaged "ApplovinSdkKey" asset; nullptr when it is missing.
  static SdkKeyScriptable* GetSdkObject();
  // The first account whose label or key equals the text exactly; nullptr when none does.
  static const ApplovinSDKProperties* GetSDKProperty(const std::string& StringToMatch);
  // Reads the list from a configuration file (tests); replaces what was read before.
  static void LoadFile(const std::string& fullPath);
};
