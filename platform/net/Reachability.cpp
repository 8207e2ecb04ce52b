/*
 * Answers from one shared state whether the network is up. Asking is what drives the probing: a
 * query that finds the interval elapsed sends a GET and goes on with the last known answer, and
 * the request's completion callback updates that answer for later queries. While an override is
 * set, queries return it at once and start no probe.
 */
#include "platform/net/Reachability.h"

#include "platform/core/Time.h"
#include "platform/net/Http.h"

namespace eng {
namespace {

struct State {
  std::string url;
  double interval = 30;
  // Far enough in the past that the first query with an address set probes at once.
  double lastProbe = -1e9;
  bool inFlight = false;
  bool reachable = true;
  std::optional<bool> forced;
  int generation = 0;  // answers of a probe from before a Reset are dropped
  HttpRequestPtr request;
};
State& S() {
  static State s;
  return s;
}

}  // namespace

NetworkReachability Reachability::internetReachability() {
  State& s = S();
  if (s.forced) return *s.forced ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
  double now = Time::realtimeSinceStartup;
  if (!s.url.empty() && !s.inFlight && now - s.lastProbe >= s.interval) {
    s.inFlight = true;
    s.lastProbe = now;
    HttpOptions opt;
    opt.connectTimeoutSeconds = 5;
    opt.timeoutSeconds = 10;
    opt.maxBodyBytes = 64u << 10;
    int gen = s.generation;
    s.request = Http::Get(s.url, opt);
    s.request->OnCompleted([gen](AsyncOperation& op) {
      State& st = S();
      if (gen != st.generation) return;
      st.inFlight = false;
      // A server that answers at all (even 404) means the network is there.
      st.reachable = static_cast<HttpRequest&>(op).result() != HttpResult::ConnectionError;
    });
  }
  return s.reachable ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void Reachability::SetProbe(const std::string& url, double intervalSeconds) {
  State& s = S();
  if (s.url != url) s.lastProbe = -1e9;
  s.url = url;
  s.interval = intervalSeconds > 0 ? intervalSeconds : 30;
}

void Reachability::SetOverride(std::optional<bool> reachable) { S().forced = reachable; }
std::optional<bool> Reachability::override() { return S().forced; }

void Reachability::Reset() {
  // The generation outlives the reset, raised by one, so the callback of an earlier probe finds a
  // different number and leaves the fresh state alone.
  int gen = S().generation + 1;
  S() = State{};
  S().generation = gen;
}

}  // namespace eng
