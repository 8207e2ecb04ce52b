/*
 * Downloads a JSON ad configuration and writes its ad ids, miss count and switches over the
 * built-in ones. Start launches the Download routine, which polls the request once a frame and
 * passes the text to ApplyDocument. That method checks the document's shape first, then applies
 * its entries in order, so a later entry overwrites what an earlier one set. The built-in ids are
 * copied at Start; when the document's ids do not match that copy, the registered networks are
 * told to load again.
 */
#include "ads/mediation/AdsProvider.h"
#include "platform/data/Registry.h"

#include <cctype>
#include <climits>

#include <nlohmann/json.hpp>

#include "ads/mediation/AdNetworks.h"
#include "ads/mediation/AddIds.h"
#include "ads/mediation/Adds.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/TimeLimit.h"
#include "platform/data/JsonFile.h"
#include "platform/net/Http.h"
#include "platform/net/Url.h"

bool AdsProvider::Is_JsonLoaded = false;
bool AdsProvider::IdsMatched = false;

void AdsProvider::ResetFlags() {
  Is_JsonLoaded = false;
  IdsMatched = false;
}

void AdsProvider::Start() {
  AdIdsJson = AddIds::JsonLink;
  if (!AdIdsJson.empty()) StartRoutine(Download());
  else state_ = "no link";
  // AssignIds overwrites AddIds, so the built-in ids are kept here as a copy; without it
  // IsIdsMatched would compare the document with itself.
  AddidsFromScript = {AddIds::AppLovinBannerId, AddIds::AppLovinInterstitialId, AddIds::AppLovinRVId,
                      AddIds::LevelPlayAppkey};
}

eng::Routine AdsProvider::Download() {
  state_ = "downloading";
  eng::HttpOptions opt;
  opt.connectTimeoutSeconds = timeoutSeconds;
  opt.timeoutSeconds = timeoutSeconds;
  opt.maxBodyBytes = 1u << 20;  // a configuration of a few hundred bytes
  auto req = eng::Http::Get(AdIdsJson, opt);
  // The transfer's own limit runs on the wall clock; this one also on the game's real time, so
  // a stalled server ends the step even when frames run slower than the clock, and frames that
  // run faster (headless) do not give up on an answer that is still on its way.
  const eng::TimeLimit limit = eng::TimeLimit::After(timeoutSeconds);
  while (!req->isDone() && !limit.Passed()) co_await eng::NextFrame();
  // An answer that arrives in the very frame the limit passes is still used; only an unfinished
  // request is aborted.
  if (!req->isDone()) {
    req->Abort();
    state_ = "failed: no answer within " + std::to_string(static_cast<int>(timeoutSeconds)) + " s";
    eng::Log::Error("AdsProvider: " + eng::Url::ForLog(AdIdsJson) + " gave no answer in time; built-in ad values serve");
  } else if (!req->succeeded()) {
    state_ = "failed: " + req->error();
    eng::Log::Error("AdsProvider: " + eng::Url::ForLog(AdIdsJson) + ": " + req->error() +
                    "; built-in ad values serve");
  } else if (ApplyDocument(req->text())) {
    state_ = "applied";
  } else {
    state_ = "failed: bad document";
  }
  Is_JsonLoaded = true;
}

namespace {

// A member's text; a number or boolean in its place is refused with a line and reads as absent.
std::optional<std::string> Member(const nlohmann::json& e, const char* key, size_t index) {
  // Absent and null read alike, as no value, and neither writes a log line.
  auto it = e.find(key);
  if (it == e.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    eng::Log::Error(std::string("AdsProvider: Android[") + std::to_string(index) + "]." + key +
                    " is not a text; it is ignored");
    return std::nullopt;
  }
  return it->get<std::string>();
}

}  // namespace

// Examples: " 7 " gives 7, "-12" gives -12, while "3x", a lone "+" and blank text give 0.
int AdsProvider::ParseMissCount(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  size_t i = b;
  bool neg = false;
  if (i < e && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
  if (i == e) return 0;
  long long v = 0;
  for (; i < e; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
    v = v * 10 + (text[i] - '0');
    // The bound allows one more than INT_MAX because the sign is applied later: "-2147483648" is
    // kept, while "2147483648" passes here and is turned into 0 by the range check below. Stopping
    // at this bound also keeps the next multiplication by ten far inside long long, however many
    // digits follow.
    if (v > static_cast<long long>(INT_MAX) + 1) return 0;
  }
  if (neg) v = -v;
  if (v < INT_MIN || v > INT_MAX) return 0;
  return static_cast<int>(v);
}

void AdsProvider::AssignIds(const AdIdsData& d) {
  if (d.AppLovinInterstitialId) AddIds::AppLovinInterstitialId = *d.AppLovinInterstitialId;
  if (d.AppLovinRVId) AddIds::AppLovinRVId = *d.AppLovinRVId;
  if (d.AppLovinBannerId) AddIds::AppLovinBannerId = *d.AppLovinBannerId;
  if (d.LevelPlayAppkey) AddIds::LevelPlayAppkey = *d.LevelPlayAppkey;
  // Unlike an absent id, which leaves the present value alone, an absent or null miss count sets
  // 0.
  AddIds::AdsMissCount = d.ad_miss_count ? ParseMissCount(*d.ad_miss_count) : 0;
}

bool AdsProvider::ApplyDocument(const std::string& text) {
  nlohmann::json root;
  std::string err;
  if (!eng::data::ParseJsonText(text, root, err)) {
    eng::Log::Error("AdsProvider: the ad configuration is not JSON (" + err + "); built-in ad values serve");
    return false;
  }
  // A root that is not an object, such as an array, is mapped to end() and takes the same error
  // path as a missing key.
  auto list = root.is_object() ? root.find(KEY_ANDROID) : root.end();
  if (list == root.end() || !list->is_array() || list->empty()) {
    eng::Log::Error(std::string("AdsProvider: the ad configuration has no entries under \"") + KEY_ANDROID +
                    "\"; built-in ad values serve");
    return false;
  }
  // Starts afresh, so the ids of an earlier document do not count in the comparison.
  AddidsFromjson.clear();
  bool any = false;
  Adds* adds = Adds::Instance();
  for (size_t i = 0; i < list->size(); ++i) {
    const auto& e = (*list)[i];
    if (!e.is_object()) {
      eng::Log::Error("AdsProvider: Android[" + std::to_string(i) + "] is not an object; it is ignored");
      continue;
    }
    any = true;
    AdIdsData d;
    d.AppLovinInterstitialId = Member(e, "AppLovinInterstitialId", i);
    d.AppLovinRVId = Member(e, "AppLovinRVId", i);
    d.AppLovinBannerId = Member(e, "AppLovinBannerId", i);
    d.LevelPlayAppkey = Member(e, "IronSourceAppKey", i);
    d.ad_miss_count = Member(e, "ad_miss_count", i);
    if (!d.ad_miss_count && e.contains("ad_miss_count") && !e["ad_miss_count"].is_null()) {
      // Refused as a non-text: keep the built-in count rather than dropping it to 0.
      d.ad_miss_count = std::to_string(AddIds::AdsMissCount);
    }
    d.AdsPercentage = Member(e, "Ads_Percentage", i);
    d.ad_provider = Member(e, "ad_provider", i);
    d.ad_provider_Banner = Member(e, "ad_provider_Banner", i);
    d.DisableInhouse = Member(e, "Disable_Inhouse_Ads", i);
    d.DisableAds = Member(e, "Disable_Ads", i);
    AssignIds(d);
    // Four slots per entry, in the order of AddidsFromScript. An absent member still takes its
    // slot as an empty optional, which makes IsIdsMatched fail when it reaches it.
    AddidsFromjson.push_back(d.AppLovinBannerId);
    AddidsFromjson.push_back(d.AppLovinInterstitialId);
    AddidsFromjson.push_back(d.AppLovinRVId);
    AddidsFromjson.push_back(d.LevelPlayAppkey);
    if (adds) {
      // The setters get plain text, so an absent member reaches them as an empty string.
      auto v = [](const std::optional<std::string>& o) { return o.value_or(std::string()); };
      adds->SetAdsPercentage(v(d.AdsPercentage));
      adds->SetPreference(v(d.ad_provider));
      adds->SetBannerPreference(v(d.ad_provider_Banner));
      adds->SetAdsPercentage(v(d.AdsPercentage));
      adds->SetInhouseAdsStatus(v(d.DisableInhouse));
      adds->SetAdsStatus(v(d.DisableAds));
    }
  }
  if (!any) {
    eng::Log::Error("AdsProvider: no usable entry under \"Android\"; built-in ad values serve");
    return false;
  }
  IdsMatched = IsIdsMatched();
  eng::Log::Info(std::string("Matched ") + (IdsMatched ? "True" : "False"));
  // The AppLovin adapter reads its ids at each request, so loading again is enough to bring new
  // ids into use. A network that is not registered is skipped.
  if (!IdsMatched) {
    if (IAdNetwork* al = AdNetworks::Get(AdNetwork::AppLovin)) al->LoadAds();
    if (IAdNetwork* lp = AdNetworks::Get(AdNetwork::LevelPlay)) lp->LoadAds();
  }
  return true;
}

bool AdsProvider::IsIdsMatched() const {
  if (AddidsFromjson.size() < AddidsFromScript.size()) return false;
  for (size_t i = 0; i < AddidsFromScript.size(); ++i) {
    const auto& id = AddidsFromjson[i];
    if (!id) return false;  // an absent member matches nothing
    bool found = false;
    // Membership decides, not position: the same ids in another order still match, while one
    // unknown id ends the check with false.
    for (const auto& b : AddidsFromScript) found = found || b == *id;
    if (!found) return false;
  }
  return true;
}

REGISTER_COMPONENT(AdsProvider).field("timeoutSeconds", &AdsProvider::timeoutSeconds);
