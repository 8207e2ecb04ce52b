#pragma once
// An HTTP server on 127.0.0.1 for the run (the ad configuration, the promotion folder): a free
// port, a thread of its own, and a stop that waits for that thread.
#include <functional>
#include <memory>

namespace httplib {
class Server;
}

class LocalServer {
 public:
  LocalServer();
  ~LocalServer();
  // Stops a running server, then serves the routes that `routes` adds on a free port of
  // 127.0.0.1; `bound` learns the port before the first request can come. Answers the port, or
  // 0 when none could be bound (nothing runs then).
  int Start(const std::function<void(httplib::Server&)>& routes, const std::function<void(int port)>& bound = {});
  // Idempotent.
  void Stop();

 private:
  struct Running;
  std::unique_ptr<Running> r_;
};
