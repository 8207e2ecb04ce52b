#include "app/AdsConfigServer.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include <httplib.h>

namespace {

struct Running {
  httplib::Server server;
  std::thread thread;
};

std::unique_ptr<Running>& Current() {
  static auto* r = new std::unique_ptr<Running>();
  return *r;
}

}  // namespace

std::string AdsConfigServer::Start(const std::string& filePath) {
  Stop();
  auto r = std::make_unique<Running>();
  r->server.Get("/AdIds.json", [filePath](const httplib::Request&, httplib::Response& res) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
      res.status = 404;
      return;
    }
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    res.set_content(body, "application/json");
  });
  r->server.set_keep_alive_max_count(1);  // an idle connection would hold the exit for seconds
  int port = r->server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::fprintf(stderr, "vostrel: the ad configuration could not be served on 127.0.0.1\n");
    return "";
  }
  Running* raw = r.get();
  r->thread = std::thread([raw] { raw->server.listen_after_bind(); });
  Current() = std::move(r);
  return "http://127.0.0.1:" + std::to_string(port) + "/AdIds.json";
}

void AdsConfigServer::Stop() {
  auto& r = Current();
  if (!r) return;
  r->server.stop();
  if (r->thread.joinable()) r->thread.join();
  r.reset();
}
