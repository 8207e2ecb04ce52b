/*
 * Shortly after start, asks an echo service for the device's public address, looks up that
 * address's country and stores 1 for Russia or 0 for another country under kKey. A failure at
 * either step leaves the stored value as it was. The registered operation runs the same lookup
 * again.
 */
#include "services/GetRegion.h"

#include "platform/data/Registry.h"

#include <arpa/inet.h>

#include "platform/core/Log.h"
#include "platform/net/Http.h"
#include "platform/net/Url.h"
#include "platform/sdk/SdkConfig.h"
#include "platform/storage/SettingsStore.h"
#include "services/KestroData.h"

void GetRegion::Start() { StartRoutine(SetCountry()); }

bool GetRegion::IsIpAddress(const std::string& text) {
  if (text.empty() || text.size() > 64) return false;
  // Sixteen bytes hold an IPv6 address, the larger of the two forms.
  unsigned char buf[16];
  return inet_pton(AF_INET, text.c_str(), buf) == 1 || inet_pton(AF_INET6, text.c_str(), buf) == 1;
}

eng::Routine GetRegion::SetCountry() {
  co_await eng::WaitForSecondsRealtime{2.0f};
  const eng::sdk::SdkConfig& c = eng::sdk::SdkConfig::Get();
  // Without a time-out a silent server would hold the lookup forever.
  eng::HttpOptions opt;
  opt.timeoutSeconds = c.regionTimeoutSeconds;
  opt.connectTimeoutSeconds = c.regionTimeoutSeconds;
  // Caps each reply at 65536 bytes.
  opt.maxBodyBytes = 64u << 10;
  std::string geoBase = c.geoAddress;

  auto echo = eng::Http::Get(c.ipEchoAddress, opt);
  co_await echo;
  if (!echo->succeeded()) {
    eng::Log::Error("Failed to get IP address");
    co_return;
  }
  // Echo services end the address with a newline; that is not part of it.
  std::string ip = echo->text();
  while (!ip.empty() && (ip.back() == '\n' || ip.back() == '\r' || ip.back() == ' ')) ip.pop_back();
  // The text becomes part of the next request's path, so a reply that is not a plain address ends
  // the lookup here.
  if (!IsIpAddress(ip)) co_return;

  while (!geoBase.empty() && geoBase.back() == '/') geoBase.pop_back();
  auto geo = eng::Http::Get(geoBase + "/" + ip + "/json/", opt);
  co_await geo;
  if (geo->succeeded()) {
    std::string err;
    auto data = KestroData::CreateFromJSON(geo->text(), &err);
    if (!data) {
      eng::Log::Error("Failed to read country data: " + err);
      co_return;
    }
    eng::SettingsStore::SetInt(kKey, data->country_name == "Russia" ? 1 : 0);
  } else {
    eng::Log::Error("Failed to get country data");
  }
}

REGISTER_COMPONENT(GetRegion).op("SetCountry", [](GetRegion& g) { g.StartRoutine(g.SetCountry()); });
