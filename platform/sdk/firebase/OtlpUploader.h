#pragma once
// Sends the analytics queue and the waiting crash reports to a collector as OpenTelemetry logs
// over OTLP/HTTP with JSON bodies (POST <collector>/v1/logs), from a worker thread of its own.
// A batch leaves the queue (a report file is deleted) only after a 2xx answer; a failure is
// retried after a back-off that doubles up to a cap. Every event record carries its session and
// sequence number as attributes, so a collector can drop a batch it sees twice (the answer lost
// on the way back).
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/firebase/EventQueue.h"

namespace eng::sdk {

struct UploaderSettings {
  std::string collector;  // base address, http or https
  std::string reportFolder;  // where crash reports wait ("" = none)
  std::string serviceVersion = "1.0";
  size_t batchSize = 50;
  double retryInitialSeconds = 0.5;
  double retryMaxSeconds = 30;
  double timeoutSeconds = 10;
};

class OtlpUploader {
 public:
  OtlpUploader(std::shared_ptr<EventQueue> queue, UploaderSettings s);
  ~OtlpUploader();  // stops the thread (an unfinished POST is abandoned: its batch stays queued)

  // Tells the thread that there is something new to send.
  void Wake();
  // Sends the crash reports of `folder` too from now on ("" = none), without restarting: a
  // restart would abandon a POST in flight that the collector may already have taken, and its
  // batch would go out twice.
  void SetReportFolder(const std::string& folder);
  // Batches and reports acknowledged so far, and POSTs that failed.
  int acknowledged() const { return acked_; }
  int failures() const { return failures_; }
  // The OTLP body for some events and for one report (tests read them too).
  static std::string EventsBody(const std::vector<QueuedEvent>& events, const std::string& version);
  static std::string ReportBody(const std::string& reportText, const std::string& fileName,
                                const std::string& version);
  // The POST address for a collector base address.
  static std::string LogsUrl(const std::string& collector);

 private:
  void Run();
  bool Post(const std::string& body);

  std::shared_ptr<EventQueue> queue_;
  UploaderSettings s_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::atomic<bool> stopping_{false};  // read by a POST in progress
  bool woken_ = true;
  std::atomic<int> acked_{0};
  std::atomic<int> failures_{0};
  std::thread thread_;
};

}  // namespace eng::sdk
