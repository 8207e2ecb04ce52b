#pragma once
// The built-in ad identifiers and app identity: build configuration read from
// assets/config/ads.json before the first scene. The remote document (AdsProvider) may replace
// the four identifiers and the miss count once per run. Build-signing values are not here: build
// tooling reads them from its environment.
#include <optional>
#include <string>

class AddIds {
 public:
  static constexpr const char* kFile = "config/ads.json";

  static std::string AdmobAppId;
  static std::string AppLovinInterstitialId;
  static std::string AppLovinRVId;
  static std::string AppLovinBannerId;
  static std::string LevelPlayAppkey;
  static std::string AppName;
  static std::string Package;
  static std::string Version;
  static int Bundle;
  static std::string AppleAppID;
  static std::string JsonLink;  // empty: no remote configuration
  static int AdsMissCount;
  // Store page of an app: StoreUrl followed by the query "id=<package>".
  static std::string StoreUrl;

  // Reads the configuration of the main asset folder; a missing or bad file or value gets an
  // error line and the built-in value serves. A JsonLink override (the program's option) wins.
  static void Load();
  // The same from a file path; false when the file could not be used at all.
  static bool LoadFile(const std::string& fullPath);
  // Back to the built-in values (tests).
  static void ResetToBuiltIn();
  // The program's choice of remote address, kept across Load calls; nullopt: the file's.
  static void SetJsonLinkOverride(std::optional<std::string> link);
  static const std::optional<std::string>& jsonLinkOverride();
};
