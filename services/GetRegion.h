#pragma once
// Finds out once per start whether the player is online from Russia: the IP echo service gives
// the public address, the geolocation service its country; "IsRussia" is 1 for "Russia", 0 for
// another country, and untouched when the lookup fails. Both services' addresses and a time-out
// for each request come from config/services.json.
#include <string>
#include "platform/core/Component.h"

class GetRegion : public eng::Component {
  VOSTREL_COMPONENT(GetRegion)

  static constexpr const char* kKey = "IsRussia";

  void Start() override;
  // The lookup routine: waits 2 s of real time, then asks both services.
  eng::Routine SetCountry();
  // Whether `text` is a well-formed IPv4 or IPv6 address.
  static bool IsIpAddress(const std::string& text);
};
