/*
 * Holds the single default app and imitates the dependency check that comes before it. The check
 * stores folder, build and uploader settings in the shared state and returns a task with the
 * configured status and delay. The first DefaultInstance call after it uses the stored values to
 * start crash handling and report sending.
 */
#include "platform/sdk/firebase/FirebaseApp.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"
#include "platform/sdk/SdkConfig.h"
#include "platform/sdk/Workers.h"
#include "platform/sdk/firebase/CrashReporter.h"
#include "platform/sdk/firebase/FirebaseAnalytics.h"
#include "platform/storage/DataFolder.h"

namespace eng::sdk {
namespace {

struct AppState {
  std::mutex mu;
  FirebaseApp* app = nullptr;
  FirebaseLogLevel level = FirebaseLogLevel::Info;
  // Read on the main thread when the check starts; the default app uses them on any thread.
  std::string folder;
  std::string build;
  UploaderSettings settings;
  bool prepared = false;
};
AppState& S() {
  static AppState* s = new AppState();
  return *s;
}

// Indexed by the enum's value, so the order must follow the enum. Configured names are compared
// with these exact spellings.
const char* const kNames[] = {"Available",          "UnavailableDisabled",   "UnavailableInvalid",
                              "UnavilableMissing",  "UnavailablePermission", "UnavailableUpdaterequired",
                              "UnavailableUpdating", "UnavailableOther"};

void Prepare() {
  AppState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.folder = DataFolder::Path();
  s.build = SdkConfig::Get().appVersion;
  s.settings = FirebaseAnalytics::SettingsFromConfig();
  s.prepared = true;
}

}  // namespace

const char* DependencyStatusName(DependencyStatus st) {
  int i = static_cast<int>(st);
  return i >= 0 && i < 8 ? kNames[i] : "UnavailableOther";
}

// A name that matches no entry, the empty one included, becomes UnavailableOther.
DependencyStatus DependencyStatusFromName(const std::string& name) {
  for (int i = 0; i < 8; ++i)
    if (name == kNames[i]) return static_cast<DependencyStatus>(i);
  return DependencyStatus::UnavailableOther;
}

// Status and delay are copied into the job, so the task may be released before fn runs. The delay
// is slept inside the job, not in the caller.
void DependencyTask::ContinueWith(std::function<void(DependencyStatus)> fn) {
  DependencyStatus st = status_;
  double latency = latency_;
  Workers::Run([fn = std::move(fn), st, latency] {
    if (latency > 0) std::this_thread::sleep_for(std::chrono::duration<double>(latency));
    if (fn) fn(st);
  });
}

std::shared_ptr<DependencyTask> FirebaseApp::CheckAndFixDependenciesAsync() {
  // Comes first so that a continuation calling DefaultInstance finds the settings ready.
  Prepare();
  auto t = std::make_shared<DependencyTask>();
  const SdkConfig& c = SdkConfig::Get();
  t->status_ = DependencyStatusFromName(c.dependencyStatus);
  t->latency_ = c.dependencyLatencySeconds;
  return t;
}

FirebaseApp* FirebaseApp::DefaultInstance() {
  AppState& s = S();
  std::string folder, build;
  UploaderSettings settings;
  {
    // The lock covers only creating the app and copying the settings; installing handlers and
    // starting the uploader happen after its release.
    std::lock_guard<std::mutex> lock(s.mu);
    if (s.app) return s.app;
    s.app = new FirebaseApp();
    // The check must precede the first call for reporting to start, because later calls return the
    // existing app above.
    if (!s.prepared) return s.app;  // no check ran: nothing known to report into
    folder = s.folder;
    build = s.build;
    settings = s.settings;
  }
  // Crash reporting starts with the app; reports of earlier runs go out now.
  CrashReporter::Install(folder, build);
  FirebaseAnalytics::EnableReports(folder, settings);
  return s.app;
}

bool FirebaseApp::HasDefaultInstance() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().app != nullptr;
}

void FirebaseApp::SetLogLevel(FirebaseLogLevel level) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().level = level;
}

FirebaseLogLevel FirebaseApp::LogLevel() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().level;
}

// Pointers from DefaultInstance are invalid afterwards. The log level and installed signal
// handlers stay, and a new check is needed before reporting is set up again.
void FirebaseApp::ResetForTests() {
  std::lock_guard<std::mutex> lock(S().mu);
  delete S().app;
  S().app = nullptr;
  S().prepared = false;
}

}  // namespace eng::sdk
