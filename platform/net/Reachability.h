#pragma once
// Whether the internet can be reached, as the phone platform reports it: the result of the last
// probe of a configured address (any HTTP answer counts as reachable, a connection error does
// not), probed again at an interval from the frame's routines stage. Without a probe the answer
// is "reachable". A scenario or test may cut and restore the network by an override.
#include <optional>
#include <string>

namespace eng {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Reachability {
 public:
  // The current answer; starts a probe when one is due.
  static NetworkReachability internetReachability();
  static bool Reachable() { return internetReachability() != NetworkReachability::NotReachable; }
  // Probes `url` every `intervalSeconds` of real time ("" = no probe). Keeps the last answer.
  static void SetProbe(const std::string& url, double intervalSeconds);
  // Forces the answer (the network cut or restored); nullopt goes back to the probe.
  static void SetOverride(std::optional<bool> reachable);
  static std::optional<bool> override();
  // Forgets the probe, its answer and the override (tests).
  static void Reset();
};

}  // namespace eng
