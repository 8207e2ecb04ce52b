#pragma once
// Settings of the outside-package stand-ins and of the services that use them, from
// assets/config/services.json; the command line may override single values (Set). A missing
// or bad file, or a bad value, gets one error line and the built-in value serves.
#include <string>

namespace eng::sdk {

struct SdkConfig {
  static constexpr const char* kFile = "config/services.json";

  // Analytics and crash reports.
  std::string collector;            // OTLP/HTTP base address ("" = keep events queued)
  int batchSize = 50;               // events per POST (1..500)
  double retryInitialSeconds = 0.5; // first back-off after a failed POST
  double retryMaxSeconds = 30;      // back-off cap
  double postTimeoutSeconds = 10;   // one POST, connection included
  std::string dependencyStatus = "Available";  // what the dependency check reports
  double dependencyLatencySeconds = 0.05;      // before its continuation runs
  std::string appVersion = "1.0";
  std::string appName = "Vostrel";

  // Region lookup.
  std::string ipEchoAddress = "https://api.ipify.org";
  std::string geoAddress = "https://ipapi.co";
  double regionTimeoutSeconds = 10;

  // Store links of the rate prompt (followed by the package identifier).
  std::string googlePlayPrefix = "https://play.google.com/store/apps/details?id=";
  std::string amazonPrefix = "amzn://apps/android?p=";
  std::string packageName = "com.vela.vostrel";  // from config/links.json

  // Reachability probe ("" = none); headless runs probe only when probeHeadless is set.
  std::string reachabilityProbe;
  double probeIntervalSeconds = 30;
  bool probeHeadless = false;

  // Java side: the ANR watchdog's limit.
  double anrLimitSeconds = 5;

  // Local notifications: how long the desktop toast stays.
  double toastSeconds = 5;

  // The configuration of the main asset folder, with command-line overrides applied (read
  // once per asset root; main thread).
  static const SdkConfig& Get();
  // Reads one file (tests); problems go to `errors` (and the log).
  static SdkConfig LoadFile(const std::string& fullPath);
  // A command-line override ("collector", "anrLimitSeconds", ...); false for an unknown key or
  // a bad value. Applies to every later Get.
  static bool Set(const std::string& key, const std::string& value);
  // Drops overrides and the cached file (tests).
  static void Reset();
};

}  // namespace eng::sdk
