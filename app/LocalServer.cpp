/*
 * Runs an httplib server on its own thread, binding the port on the caller's thread first so that
 * Start can return it.
 */
#include "app/LocalServer.h"

#include <thread>

#include <httplib.h>

struct LocalServer::Running {
  httplib::Server server;
  std::thread thread;
};

// Defined here because unique_ptr needs the complete Running type to destroy it.
LocalServer::LocalServer() = default;
LocalServer::~LocalServer() { Stop(); }

int LocalServer::Start(const std::function<void(httplib::Server&)>& routes, const std::function<void(int port)>& bound) {
  Stop();
  auto r = std::make_unique<Running>();
  routes(r->server);
  r->server.set_keep_alive_max_count(1);  // an idle connection would hold the exit for seconds
  int port = r->server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return 0;
  if (bound) bound(port);
  // Moving r into r_ leaves the Running object where it is, so the thread's pointer stays valid.
  Running* raw = r.get();
  r->thread = std::thread([raw] { raw->server.listen_after_bind(); });
  r_ = std::move(r);
  return port;
}

void LocalServer::Stop() {
  if (!r_) return;
  r_->server.stop();
  // The thread uses the server, so it must end before reset destroys both.
  if (r_->thread.joinable()) r_->thread.join();
  r_.reset();
}
