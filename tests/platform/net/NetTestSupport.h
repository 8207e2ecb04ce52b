#pragma once
// Shared pieces of the network tests: a real HTTP server on 127.0.0.1 (random free port), a
// port that refuses connections, one that accepts them and never answers, and a frame pump.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/net/Http.h"

namespace nettest {

using namespace eng;

// A TCP socket bound to a free loopback port; `listening` makes the kernel accept connections
// that nobody ever serves.
class RawPort {
 public:
  explicit RawPort(bool listening) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    if (listening) listen(fd_, 16);
    else close(fd_), fd_ = -1;  // the port is free again: connections are refused
  }
  ~RawPort() {
    if (fd_ >= 0) close(fd_);
  }
  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class TestServer {
 public:
  httplib::Server server;

  TestServer() {
    server.Get("/ok", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("hello", "text/plain");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
      r.status = 404;
      r.set_content("nope", "text/plain");
    });
    server.Get("/fail", [](const httplib::Request&, httplib::Response& r) {
      r.status = 500;
      r.set_content("broken", "text/plain");
    });
    server.Get("/binary", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(std::string("\x89PNG\0\x01\xff", 7), "image/png");
    });
    server.Get("/big", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(std::string(100000, 'b'), "application/octet-stream");
    });
    server.Get("/bigchunked", [](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("application/octet-stream",
                                     [](size_t offset, httplib::DataSink& sink) {
                                       if (offset >= 100000) {
                                         sink.done();
                                         return true;
                                       }
                                       std::string part(10000, 'c');
                                       return sink.write(part.data(), part.size());
                                     });
    });
    server.Get("/echo", [](const httplib::Request& q, httplib::Response& r) {
      r.set_content(q.get_param_value("q") + "|" + q.get_param_value("key"), "text/plain");
    });
    server.Get("/redirect", [](const httplib::Request&, httplib::Response& r) {
      r.set_redirect("/ok");
    });
    server.Get("/redirect-file", [](const httplib::Request&, httplib::Response& r) {
      r.set_redirect("file:///etc/passwd");
    });
    // Answers without a document, and transfers that end early.
    server.Get("/nocontent", [](const httplib::Request&, httplib::Response& r) { r.status = 204; });
    server.Get("/notmodified", [](const httplib::Request&, httplib::Response& r) { r.status = 304; });
    server.Get("/empty", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("", "application/json");
    });
    server.Get("/nowhere", [](const httplib::Request&, httplib::Response& r) {
      r.status = 302;  // no Location header
      r.set_content("<html>moved</html>", "text/html");
    });
    server.Get("/truncated", [](const httplib::Request&, httplib::Response& r) {
      // Says 1000 bytes, sends 10, then closes the connection.
      r.set_content_provider(1000, "application/json",
                             [](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset > 0) return false;
                               return sink.write("{\"apps\": [", 10);
                             });
    });
    server.Get("/stalls", [](const httplib::Request&, httplib::Response& r) {
      // Sends a part, then nothing for longer than a short time-out.
      r.set_chunked_content_provider("application/json", [](size_t offset, httplib::DataSink& sink) {
        if (offset > 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1500));
          sink.done();
          return true;
        }
        return sink.write("{\"apps\": [", 10);
      });
    });
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~TestServer() {
    server.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  int port_ = 0;
  std::thread thread_;
};

// Runs frames until `req` completes or `seconds` of wall time pass; answers whether it did.
inline bool PumpUntilDone(const HttpRequestPtr& req, double seconds = 10) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!req->isDone() && std::chrono::steady_clock::now() < until) {
    Engine::Step(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return req->isDone();
}

}  // namespace nettest
