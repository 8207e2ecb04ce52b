/*
 * Answers requests under /promo/ with files read from one folder, through a single local server
 * object that Start brings up and Stop shuts down. Each request opens its file again, so an edited
 * catalogue is picked up without a restart. A name that cannot be opened gives 404, and the suffix
 * picks the content type.
 */
#include "app/PromoServer.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include <httplib.h>

#include "app/LocalServer.h"

namespace {

LocalServer& Server() {
  static auto* s = new LocalServer();  // threads may still answer during exit
  return *s;
}

bool EndsWith(const std::string& s, const char* suffix) {
  std::string x(suffix);
  return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

}  // namespace

std::string PromoServer::Start(const std::string& folder) {
  // The handler is registered before the port is known, so both share this string and the port
  // callback fills it in later.
  auto base = std::make_shared<std::string>();
  auto routes = [&](httplib::Server& server) {
    // Only plain names: a request never reaches outside the folder.
    server.Get(R"(/promo/([A-Za-z0-9_][A-Za-z0-9._-]*))", [folder, base](const httplib::Request& q, httplib::Response& res) {
      std::string name = q.matches[1];
      std::ifstream in(folder + "/" + name, std::ios::binary);
      if (!in) {
        res.status = 404;
        return;
      }
      std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (EndsWith(name, ".json")) {
        // The search resumes after the inserted address, so inserted text is not scanned again.
        for (size_t p = body.find("{host}"); p != std::string::npos; p = body.find("{host}", p + base->size()))
          body.replace(p, 6, *base);
        res.set_content(body, "application/json");
      } else if (EndsWith(name, ".png")) {
        res.set_content(body, "image/png");
      } else {
        res.set_content(body, "application/octet-stream");
      }
    });
  };
  if (Server().Start(routes, [&](int port) { *base = "http://127.0.0.1:" + std::to_string(port) + "/promo"; }) <= 0) {
    std::fprintf(stderr, "vostrel: the promotion catalogues could not be served on 127.0.0.1\n");
    return "";
  }
  return *base;
}

void PromoServer::Stop() { Server().Stop(); }
