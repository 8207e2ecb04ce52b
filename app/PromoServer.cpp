#include "app/PromoServer.h"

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

bool EndsWith(const std::string& s, const char* suffix) {
  std::string x(suffix);
  return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

}  // namespace

std::string PromoServer::Start(const std::string& folder) {
  Stop();
  auto r = std::make_unique<Running>();
  auto base = std::make_shared<std::string>();
  // Only plain names: a request never reaches outside the folder.
  r->server.Get(R"(/promo/([A-Za-z0-9_][A-Za-z0-9._-]*))", [folder, base](const httplib::Request& q, httplib::Response& res) {
    std::string name = q.matches[1];
    std::ifstream in(folder + "/" + name, std::ios::binary);
    if (!in) {
      res.status = 404;
      return;
    }
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (EndsWith(name, ".json")) {
      for (size_t p = body.find("{host}"); p != std::string::npos; p = body.find("{host}", p + base->size()))
        body.replace(p, 6, *base);
      res.set_content(body, "application/json");
    } else if (EndsWith(name, ".png")) {
      res.set_content(body, "image/png");
    } else {
      res.set_content(body, "application/octet-stream");
    }
  });
  r->server.set_keep_alive_max_count(1);
  int port = r->server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::fprintf(stderr, "vostrel: the promotion catalogues could not be served on 127.0.0.1\n");
    return "";
  }
  *base = "http://127.0.0.1:" + std::to_string(port) + "/promo";
  Running* raw = r.get();
  r->thread = std::thread([raw] { raw->server.listen_after_bind(); });
  Current() = std::move(r);
  return *base;
}

void PromoServer::Stop() {
  auto& r = Current();
  if (!r) return;
  r->server.stop();
  if (r->thread.joinable()) r->thread.join();
  r.reset();
}
