#pragma once
// The Firebase core stand-in: the asynchronous dependency check, the default app and the SDK's
// log level. The check's continuation runs on a worker thread, as on a phone. Creating the
// default app starts crash reporting (CrashReporter) and the sending of waiting reports.
// The status the check reports is configuration ("dependencyStatus" in config/services.json).
#include <functional>
#include <memory>
#include <string>

namespace eng::sdk {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavilableMissing,  // sic: the SDK's own spelling
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus s);
// The status named `name`; UnavailableOther for an unknown name.
DependencyStatus DependencyStatusFromName(const std::string& name);

enum class FirebaseLogLevel { Verbose, Debug, Info, Warning, Error, Assert };

// The running check; ContinueWith attaches the one continuation.
class DependencyTask {
 public:
  // Runs `fn` with the status on a worker thread once the check is over.
  void ContinueWith(std::function<void(DependencyStatus)> fn);

 private:
  friend class FirebaseApp;
  DependencyStatus status_ = DependencyStatus::Available;
  double latency_ = 0;
};

class FirebaseApp {
 public:
  // Starts the check (main thread: it reads the configuration and the data folder).
  static std::shared_ptr<DependencyTask> CheckAndFixDependenciesAsync();
  // The default app, created on first use (any thread); crash reporting runs from then on.
  static FirebaseApp* DefaultInstance();
  static bool HasDefaultInstance();
  static void SetLogLevel(FirebaseLogLevel level);
  static FirebaseLogLevel LogLevel();
  // Forgets the default app (tests; crash handlers stay installed).
  static void ResetForTests();

 private:
  FirebaseApp() = default;
};

}  // namespace eng::sdk
