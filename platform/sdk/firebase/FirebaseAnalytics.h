#pragma once
// The Firebase Analytics stand-in: LogEvent appends the event to the persisted queue in the data
// folder (EventQueue) and, when a collector address is configured ("collector" in
// config/services.json or --collector), the uploader thread sends it on (OtlpUploader). Names the
// real service would refuse (empty, over 40 characters, starting with "firebase_", "google_" or
// "ga_") are queued all the same and reported once each as a warning. Main thread.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/sdk/firebase/EventQueue.h"
#include "platform/sdk/firebase/OtlpUploader.h"

namespace eng::sdk {

class FirebaseAnalytics {
 public:
  static constexpr size_t kMaxNameLength = 40;

  // Logs an event without parameters.
  static void LogEvent(const std::string& name);
  // Why the real service would refuse `name` ("" when it would take it).
  static std::string NameProblem(const std::string& name);
  // The newest `max` events still waiting to be acknowledged, oldest first.
  static std::vector<QueuedEvent> Pending(size_t max);
  // Events logged by this process (whether or not sent since).
  static int loggedCount();
  // This run's session identifier (random, per process).
  static const std::string& SessionId();
  // Starts sending crash reports from `folder` (the data folder) too, with `settings` read on
  // the main thread beforehand (the default app does this, on any thread).
  static void EnableReports(const std::string& folder, const UploaderSettings& settings);
  // The uploader's settings from the configuration (main thread).
  static UploaderSettings SettingsFromConfig();
  // Batches and reports the collector acknowledged in this process.
  static int acknowledged();
  // Stops the uploader and closes the queue (it reopens in the data folder of the next call).
  static void Shutdown();
};

}  // namespace eng::sdk
