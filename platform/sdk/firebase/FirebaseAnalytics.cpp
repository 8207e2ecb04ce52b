#include "platform/sdk/firebase/FirebaseAnalytics.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/sdk/SdkConfig.h"
#include "platform/sdk/firebase/OtlpUploader.h"
#include "platform/storage/DataFolder.h"

namespace eng::sdk {
namespace {

struct Backend {
  std::mutex mu;
  bool open = false;
  uint64_t generation = 0;
  std::string folder;
  std::string collector;
  std::string reportFolder;
  std::shared_ptr<EventQueue> queue;
  std::unique_ptr<OtlpUploader> uploader;
  int ackedEarlier = 0;  // by uploaders since replaced
  // Warned about once per run: a run that ends (Shutdown) forgets them, so the next run in the
  // same process warns again.
  std::set<std::string> warned;
  std::string badCollector;  // the refused address, logged once
  int logged = 0;
};
Backend& B() {
  static Backend* b = new Backend();  // threads may still ask during exit
  return *b;
}

void StopUploader(Backend& b) {
  if (b.uploader) {
    b.ackedEarlier += b.uploader->acknowledged();
    b.uploader.reset();
  }
}

}  // namespace

UploaderSettings FirebaseAnalytics::SettingsFromConfig() {
  const SdkConfig& c = SdkConfig::Get();
  UploaderSettings s;
  s.collector = c.collector;
  s.serviceVersion = c.appVersion;
  s.batchSize = static_cast<size_t>(c.batchSize);
  s.retryInitialSeconds = c.retryInitialSeconds;
  s.retryMaxSeconds = c.retryMaxSeconds;
  s.timeoutSeconds = c.postTimeoutSeconds;
  return s;
}

namespace {

// Opens the queue of `folder` and starts an uploader when a collector is configured. Needs the
// lock held; reads no configuration, so that it may run on a worker thread.
void Open(Backend& b, const std::string& folder, UploaderSettings s) {
  const std::string collector = s.collector;
  if (b.open && b.folder == folder && b.collector == collector) return;
  StopUploader(b);
  if (!b.open || b.folder != folder) b.queue = std::make_shared<EventQueue>(folder + "/" + EventQueue::kFileName);
  b.folder = folder;
  b.collector = collector;
  b.open = true;
  if (collector.empty()) return;
  if (!Url::IsHttp(collector)) {
    if (b.badCollector != collector) Log::Error("analytics: collector address is not http or https; events stay queued");
    b.badCollector = collector;
    return;
  }
  s.reportFolder = b.reportFolder == folder ? folder : "";
  b.uploader = std::make_unique<OtlpUploader>(b.queue, s);
}

// Main thread: follows the data folder and the configured collector.
void EnsureOpen(Backend& b) {
  uint64_t gen = DataFolder::generation();
  if (b.open && gen == b.generation && b.collector == SdkConfig::Get().collector) return;
  b.generation = gen;
  Open(b, DataFolder::Path(), FirebaseAnalytics::SettingsFromConfig());
}

[[maybe_unused]] const bool kHook = (Engine::AddShutdownHook(&FirebaseAnalytics::Shutdown), true);

}  // namespace

std::string FirebaseAnalytics::NameProblem(const std::string& name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > kMaxNameLength) return "the name is longer than 40 characters";
  for (const char* p : {"firebase_", "google_", "ga_"})
    if (name.rfind(p, 0) == 0) return std::string("the name starts with the reserved prefix \"") + p + "\"";
  return "";
}

const std::string& FirebaseAnalytics::SessionId() {
  static const std::string id = [] {
    std::random_device rd;
    std::mt19937_64 g((static_cast<uint64_t>(rd()) << 32) ^ rd());
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(g()));
    return std::string(buf);
  }();
  return id;
}

void FirebaseAnalytics::LogEvent(const std::string& name) {
  Backend& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  EnsureOpen(b);
  std::string problem = NameProblem(name);
  if (!problem.empty() && b.warned.insert(name).second)
    Log::Warning("analytics: event \"" + name + "\" would be refused by the service: " + problem);
  double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  b.queue->Append(name, now, SessionId());
  ++b.logged;
  if (b.uploader) b.uploader->Wake();
}

std::vector<QueuedEvent> FirebaseAnalytics::Pending(size_t max) {
  Backend& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  EnsureOpen(b);
  return b.queue->Newest(max);
}

int FirebaseAnalytics::loggedCount() {
  std::lock_guard<std::mutex> lock(B().mu);
  return B().logged;
}

void FirebaseAnalytics::EnableReports(const std::string& folder, const UploaderSettings& settings) {
  Backend& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  if (b.reportFolder == folder && b.open) return;
  b.reportFolder = folder;
  // An uploader already sending this folder's queue to the same collector takes the reports
  // too. Restarting it would abandon a POST the collector may already have taken: its events
  // would arrive twice.
  if (b.open && b.folder == folder && b.uploader && b.collector == settings.collector) {
    b.uploader->SetReportFolder(folder);
    return;
  }
  // Otherwise restart the uploader (or start one) so that it takes the reports of this folder too.
  b.open = b.open && b.folder == folder;
  if (b.open) StopUploader(b);
  b.collector = "\x01";  // forces Open to start over
  Open(b, folder, settings);
}

int FirebaseAnalytics::acknowledged() {
  std::lock_guard<std::mutex> lock(B().mu);
  return B().ackedEarlier + (B().uploader ? B().uploader->acknowledged() : 0);
}

void FirebaseAnalytics::Shutdown() {
  Backend& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  StopUploader(b);
  b.queue.reset();
  b.open = false;
  b.reportFolder.clear();
  b.warned.clear();
  b.badCollector.clear();
}

}  // namespace eng::sdk
