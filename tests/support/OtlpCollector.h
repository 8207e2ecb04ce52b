#pragma once
// A small OpenTelemetry collector for the tests: OTLP/HTTP with JSON bodies on 127.0.0.1
// (POST /v1/logs), keeping every log record it received and which requests it acknowledged.
// `answer` decides each request's status (200 by default), so a test can refuse, fail some or
// stall; Stop and Start on the same port play a collector killed midway and brought back.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

struct OtlpRecord {
  std::string scope;    // "vostrel.analytics" or "vostrel.crash"
  std::string body;     // event name or report text
  std::string session;  // events only
  long long seq = 0;    // events only
  int request = 0;      // which request brought it (1 = first)
  bool acked = false;   // that request was answered 2xx
};

class OtlpCollector {
 public:
  std::function<int(int requestNumber)> answer = [](int) { return 200; };

  OtlpCollector() { Start(0); }
  ~OtlpCollector() { Stop(); }

  // Listens on `port` (0: any free one).
  void Start(int port) {
    server_ = std::make_unique<httplib::Server>();
    server_->Post("/v1/logs", [this](const httplib::Request& req, httplib::Response& res) {
      int n = ++requests_;
      int status = answer ? answer(n) : 200;
      auto j = nlohmann::json::parse(req.body, nullptr, false);
      std::lock_guard<std::mutex> lock(mu_);
      if (j.is_object() && j.contains("resourceLogs")) {
        for (auto& rl : j["resourceLogs"])
          for (auto& sl : rl["scopeLogs"])
            for (auto& r : sl["logRecords"]) {
              OtlpRecord rec;
              rec.scope = sl["scope"].value("name", "");
              rec.body = r["body"].value("stringValue", "");
              for (auto& a : r.value("attributes", nlohmann::json::array())) {
                if (a["key"] == "session.id") rec.session = a["value"].value("stringValue", "");
                if (a["key"] == "event.seq") rec.seq = std::stoll(a["value"].value("intValue", "0"));
              }
              rec.request = n;
              rec.acked = status >= 200 && status < 300;
              records_.push_back(rec);
            }
      } else {
        ++malformed_;
      }
      res.status = status;
      res.set_content("{}", "application/json");
    });
    if (port == 0) port_ = server_->bind_to_any_port("127.0.0.1");
    else server_->bind_to_port("127.0.0.1", port);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Stop() {
    if (!server_) return;
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
  }

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int requests() const { return requests_; }
  int malformed() const { return malformed_; }
  std::vector<OtlpRecord> records() const {
    std::lock_guard<std::mutex> lock(mu_);
    return records_;
  }
  // Records of one scope that were acknowledged.
  std::vector<OtlpRecord> Acked(const std::string& scope) const {
    std::vector<OtlpRecord> out;
    for (auto& r : records())
      if (r.acked && r.scope == scope) out.push_back(r);
    return out;
  }
  // Waits (up to `seconds`) until `done` holds; answers whether it did.
  bool WaitFor(const std::function<bool()>& done, double seconds = 10) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::atomic<int> malformed_{0};
  mutable std::mutex mu_;
  std::vector<OtlpRecord> records_;
};

}  // namespace testsupport
