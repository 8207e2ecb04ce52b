/*
 * Wraps one process-wide LocalServer with a single route that sends the configuration file. Start
 * does not check the file: a missing one still yields an address, and its requests get 404.
 */
#include "app/AdsConfigServer.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <httplib.h>

#include "app/LocalServer.h"

namespace {

LocalServer& Server() {
  static auto* s = new LocalServer();  // threads may still answer during exit
  return *s;
}

}  // namespace

std::string AdsConfigServer::Start(const std::string& filePath) {
  int port = Server().Start([&](httplib::Server& server) {
    // The path is captured by value because the handler runs on server threads after Start has
    // returned.
    server.Get("/AdIds.json", [filePath](const httplib::Request&, httplib::Response& res) {
      std::ifstream in(filePath, std::ios::binary);
      if (!in) {
        res.status = 404;
        return;
      }
      std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      res.set_content(body, "application/json");
    });
  });
  if (port <= 0) {
    std::fprintf(stderr, "vostrel: the ad configuration could not be served on 127.0.0.1\n");
    return "";
  }
  return "http://127.0.0.1:" + std::to_string(port) + "/AdIds.json";
}

void AdsConfigServer::Stop() { Server().Stop(); }
