/*
 * Runs one thread that sleeps until woken, then posts the waiting report files followed by the
 * queued events, batch by batch, until the queue is empty. An item is removed only once its POST
 * has succeeded; the first failure ends the pass and the next one starts after the back-off. The
 * mutex guards the stop and wake flags and the report folder; the other settings stay as
 * constructed, which is why the thread reads them without locking.
 */
#include "platform/sdk/firebase/OtlpUploader.h"

#include <curl/curl.h>

#include <chrono>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/sdk/firebase/CrashReporter.h"
#include "platform/storage/AtomicFile.h"

namespace eng::sdk {
namespace {

using nlohmann::json;

json Str(const std::string& s) { return {{"stringValue", s}}; }
json Attr(const std::string& k, json v) { return {{"key", k}, {"value", std::move(v)}}; }

// OTLP's JSON form carries 64-bit integers as decimal strings, so 1.5 seconds becomes
// "1500000000". The event's sequence number is turned into a string for the same reason.
std::string Nanos(double unixSeconds) {
  return std::to_string(static_cast<unsigned long long>(unixSeconds * 1e9));
}

json Envelope(const std::string& scope, json records, const std::string& version) {
  json resource = {{"attributes", json::array({Attr("service.name", Str("vostrel")),
                                               Attr("service.version", Str(version))})}};
  json scopeLogs = {{"scope", {{"name", scope}}}, {"logRecords", std::move(records)}};
  return {{"resourceLogs", json::array({{{"resource", resource}, {"scopeLogs", json::array({scopeLogs})}}})}};
}

// curl takes a return value other than the byte count as a write error, so the full size is
// reported although the answer is dropped.
size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }

// Lets a stop end a POST at once instead of after its time-out (quitting offline).
int Progress(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

double NowUnix() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// Accepts a base address with or without the path: "host//" and "host/v1/logs/" both give
// "host/v1/logs".
std::string OtlpUploader::LogsUrl(const std::string& collector) {
  std::string u = collector;
  while (!u.empty() && u.back() == '/') u.pop_back();
  const std::string path = "/v1/logs";
  if (u.size() >= path.size() && u.compare(u.size() - path.size(), path.size(), path) == 0) return u;
  return u + path;
}

std::string OtlpUploader::EventsBody(const std::vector<QueuedEvent>& events, const std::string& version) {
  json records = json::array();
  for (auto& e : events) {
    records.push_back({{"timeUnixNano", Nanos(e.time)},
                       {"severityNumber", 9},
                       {"severityText", "INFO"},
                       {"body", Str(e.name)},
                       {"attributes", json::array({Attr("event.name", Str(e.name)),
                                                   Attr("session.id", Str(e.session)),
                                                   Attr("event.seq", {{"intValue", std::to_string(e.seq)}})})}});
  }
  // The replace handler swaps invalid UTF-8 for a replacement character; the default handler would
  // throw on the worker thread.
  return Envelope("vostrel.analytics", std::move(records), version)
      .dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string OtlpUploader::ReportBody(const std::string& text, const std::string& fileName,
                                     const std::string& version) {
  std::string kind = fileName.rfind(CrashReporter::kAnrPrefix, 0) == 0 ? "anr" : "crash";
  // The time is taken when the body is built, so a report sent again after a failure carries a
  // later one.
  json rec = {{"timeUnixNano", Nanos(NowUnix())},
              {"severityNumber", kind == "crash" ? 21 : 17},
              {"severityText", kind == "crash" ? "FATAL" : "ERROR"},
              {"body", Str(text)},
              {"attributes", json::array({Attr("report.kind", Str(kind)), Attr("report.file", Str(fileName))})}};
  return Envelope("vostrel.crash", json::array({rec}), version)
      .dump(-1, ' ', false, json::error_handler_t::replace);
}

OtlpUploader::OtlpUploader(std::shared_ptr<EventQueue> queue, UploaderSettings s)
    : queue_(std::move(queue)), s_(std::move(s)) {
  // Must precede the thread, which uses curl. The thread starts last, when every member it reads
  // is set, and woken_ begins true, so its first pass needs no Wake.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  thread_ = std::thread([this] { Run(); });
}

OtlpUploader::~OtlpUploader() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  // Set after stop_, so when the progress callback aborts a POST, Run comes back to its wait,
  // finds stop_ already true and returns at once.
  stopping_ = true;
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void OtlpUploader::Wake() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // The flag stays set until Run takes it, so a wake that arrives in the middle of a pass leads
    // to another pass.
    woken_ = true;
  }
  cv_.notify_all();
}

void OtlpUploader::SetReportFolder(const std::string& folder) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    s_.reportFolder = folder;
    woken_ = true;
  }
  cv_.notify_all();
}

bool OtlpUploader::Post(const std::string& body) {
  CURL* c = curl_easy_init();
  if (!c) return false;
  std::string url = LogsUrl(s_.collector);
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  // curl keeps only this pointer, so body has to outlive curl_easy_perform; the explicit size
  // below spares it a search for a terminating zero.
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(s_.timeoutSeconds * 1000));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s_.timeoutSeconds * 1000));
  // Keeps curl from using signals for time-outs, which is unsuitable in a process with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Discard);
  // Progress callbacks are off by default; without this line curl would not call Progress and a
  // stop would wait for the time-out.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &stopping_);
  CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  // A finished transfer is not enough: a 404 or 500 also gives CURLE_OK, so the status must lie in
  // 200 to 299.
  return rc == CURLE_OK && status >= 200 && status < 300;
}

void OtlpUploader::Run() {
  double backoff = 0;
  std::string reportFolder;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mu_);
      if (backoff > 0) {
        // After a failure the wait ends by time or stop only. A Wake does not shorten it, so
        // frequent events cannot hammer a collector that is down; what failed is still stored, so
        // no wake is needed to try again.
        cv_.wait_for(lock, std::chrono::duration<double>(backoff), [this] { return stop_; });
      } else {
        cv_.wait(lock, [this] { return stop_ || woken_; });
      }
      if (stop_) return;
      woken_ = false;
      // Copied under the lock because SetReportFolder may change it while this pass is posting.
      reportFolder = s_.reportFolder;
    }
    bool ok = true;
    bool sentSomething = false;
    // Reports first: they are rare and the most wanted.
    if (!reportFolder.empty()) {
      for (const std::string& path : CrashReporter::Pending(reportFolder)) {
        auto text = AtomicFile::ReadAll(path, 1u << 20);
        std::string name = std::filesystem::path(path).filename().string();
        // A report that can't be read, for one thing, stays on disk and does not hold up the
        // others.
        if (!text.ok()) continue;
        sentSomething = true;
        if (!Post(ReportBody(text.value(), name, s_.serviceVersion))) {
          ok = false;
          break;
        }
        AtomicFile::Remove(path);
        ++acked_;
      }
    }
    while (ok && queue_) {
      auto batch = queue_->Oldest(s_.batchSize);
      if (batch.empty()) break;
      sentSomething = true;
      if (!Post(EventsBody(batch, s_.serviceVersion))) {
        ok = false;
        break;
      }
      // The last record's sequence number acknowledges the batch, so this must follow the
      // successful POST.
      queue_->Acknowledge(batch.back().seq);
      ++acked_;
      std::lock_guard<std::mutex> lock(mu_);
      if (stop_) return;
    }
    if (ok) {
      backoff = 0;
    } else {
      ++failures_;
      // With the default settings the waits are 0.5, 1, 2, 4, 8, 16 and then 30 seconds; one clean
      // pass sets the wait back to none.
      backoff = backoff <= 0 ? s_.retryInitialSeconds : std::min(backoff * 2, s_.retryMaxSeconds);
    }
    (void)sentSomething;
  }
}

}  // namespace eng::sdk
