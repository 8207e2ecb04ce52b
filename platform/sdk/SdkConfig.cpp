/*
 * Reads the service settings from JSON over built-in defaults, using one table that ties each key
 * to a struct member, its type and its range. File values and command-line overrides both pass
 * through Apply, so they meet the same checks. Get caches the result per asset root; Set and Reset
 * only mark the cache stale, and the next Get reads the files again and puts the overrides on top.
 * The cache has no lock.
 */
#include "platform/sdk/SdkConfig.h"

#include "platform/data/Registry.h"

#include <cstdlib>
#include <map>
#include <variant>

#include "platform/core/Log.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/JsonFile.h"

namespace eng::sdk {
namespace {

// A number setting: the member it writes and the lowest and highest value accepted, both ends
// included.
struct Num {
  double SdkConfig::*ptr;
  double lo, hi;
};
struct Int {
  int SdkConfig::*ptr;
  int lo, hi;
};
using Str = std::string SdkConfig::*;
using Flag = bool SdkConfig::*;
using Field = std::variant<Num, Int, Str, Flag>;

const std::map<std::string, Field>& Fields() {
  static const std::map<std::string, Field> f = {
      {"collector", &SdkConfig::collector},
      {"batchSize", Int{&SdkConfig::batchSize, 1, 500}},
      {"retryInitialSeconds", Num{&SdkConfig::retryInitialSeconds, 0.01, 3600}},
      {"retryMaxSeconds", Num{&SdkConfig::retryMaxSeconds, 0.01, 86400}},
      {"postTimeoutSeconds", Num{&SdkConfig::postTimeoutSeconds, 0.1, 600}},
      {"dependencyStatus", &SdkConfig::dependencyStatus},
      {"dependencyLatencySeconds", Num{&SdkConfig::dependencyLatencySeconds, 0, 60}},
      {"appVersion", &SdkConfig::appVersion},
      {"appName", &SdkConfig::appName},
      {"ipEchoAddress", &SdkConfig::ipEchoAddress},
      {"geoAddress", &SdkConfig::geoAddress},
      {"regionTimeoutSeconds", Num{&SdkConfig::regionTimeoutSeconds, 0.1, 600}},
      {"googlePlayPrefix", &SdkConfig::googlePlayPrefix},
      {"amazonPrefix", &SdkConfig::amazonPrefix},
      {"reachabilityProbe", &SdkConfig::reachabilityProbe},
      {"probeIntervalSeconds", Num{&SdkConfig::probeIntervalSeconds, 1, 86400}},
      {"probeHeadless", &SdkConfig::probeHeadless},
      {"anrLimitSeconds", Num{&SdkConfig::anrLimitSeconds, 0.1, 3600}},
      {"toastSeconds", Num{&SdkConfig::toastSeconds, 0.5, 600}},
  };
  return f;
}

// Applies one JSON value; "" when taken, else why not.
std::string Apply(SdkConfig& c, const Field& f, const nlohmann::json& v) {
  if (auto* n = std::get_if<Num>(&f)) {
    if (!v.is_number()) return "not a number";
    double d = v.get<double>();
    // Written as a negated test so that NaN, which fails every comparison, is refused as well.
    if (!(d >= n->lo && d <= n->hi)) return "out of range";
    c.*(n->ptr) = d;
  } else if (auto* i = std::get_if<Int>(&f)) {
    if (!v.is_number_integer()) return "not a whole number";
    // Compared at full width before narrowing, so a large number is refused instead of wrapping
    // into the range.
    long long x = v.get<long long>();
    if (x < i->lo || x > i->hi) return "out of range";
    c.*(i->ptr) = static_cast<int>(x);
  } else if (auto* s = std::get_if<Str>(&f)) {
    if (!v.is_string()) return "not a string";
    c.*(*s) = v.get<std::string>();
  } else if (auto* b = std::get_if<Flag>(&f)) {
    if (!v.is_boolean()) return "not true or false";
    c.*(*b) = v.get<bool>();
  }
  return "";
}

// Overrides are kept apart from the loaded value, so they survive a reload or a change of asset
// root.
struct Cache {
  std::string root;
  bool loaded = false;
  SdkConfig value;
  std::map<std::string, nlohmann::json> overrides;
};
Cache& C() {
  static Cache c;
  return c;
}

}  // namespace

SdkConfig SdkConfig::LoadFile(const std::string& fullPath) {
  SdkConfig c;
  const std::string where = std::string("assets/") + kFile;
  nlohmann::json j;
  std::string err;
  if (!data::ReadJsonFile(fullPath, j, err)) {
    Log::Error(where + ": " + err + "; the built-in service settings serve");
    return c;
  }
  if (!j.is_object()) {
    Log::Error(where + ": not a JSON object; the built-in service settings serve");
    return c;
  }
  for (auto& [key, v] : j.items()) {
    // A key that begins with two slashes serves as a comment, as JSON has none.
    if (key.rfind("//", 0) == 0) continue;
    auto it = Fields().find(key);
    if (it == Fields().end()) {
      Log::Error(where + ": unknown key \"" + key + "\"");
      continue;
    }
    // Apply leaves the member alone when it refuses a value, so one bad entry costs only itself.
    std::string why = Apply(c, it->second, v);
    if (!why.empty()) Log::Error(where + ": \"" + key + "\": " + why + "; the built-in value serves");
  }
  return c;
}

const SdkConfig& SdkConfig::Get() {
  Cache& c = C();
  std::string root = AssetDatabase::Main().root();
  // A changed asset root makes the cache stale just as an override does.
  if (!c.loaded || c.root != root) {
    c.value = LoadFile(root + "/" + kFile);
    // The package identifier has one home, the links the menus open too.
    nlohmann::json links;
    std::string err;
    // A missing file, or a name that is absent, empty or not a text, leaves the default package
    // name without an error line.
    if (data::ReadJsonFile(root + "/config/links.json", links, err) && links.is_object() &&
        links.contains("packageName") && links["packageName"].is_string() && !links["packageName"].get<std::string>().empty())
      c.value.packageName = links["packageName"].get<std::string>();
    // Applied last so that they win over the file. The lookup by at() finds each key because Set
    // stores only keys from the table.
    for (auto& [k, v] : c.overrides) Apply(c.value, Fields().at(k), v);
    c.root = root;
    c.loaded = true;
  }
  return c.value;
}

bool SdkConfig::Set(const std::string& key, const std::string& value) {
  auto it = Fields().find(key);
  if (it == Fields().end()) return false;
  nlohmann::json v;
  if (std::holds_alternative<Str>(it->second)) {
    v = value;
  } else if (std::holds_alternative<Flag>(it->second)) {
    if (value != "true" && value != "false") return false;
    v = value == "true";
  } else {
    char* end = nullptr;
    double d = std::strtod(value.c_str(), &end);
    // The whole text must be a number: "5s" stops at the "s" and is refused.
    if (value.empty() || *end != '\0') return false;
    if (std::holds_alternative<Int>(it->second)) {
      if (d != static_cast<double>(static_cast<long long>(d))) return false;
      v = static_cast<long long>(d);
    } else {
      v = d;
    }
  }
  // Tries the value on a throwaway config, so a bad one such as batchSize 501 returns false and
  // never reaches the stored overrides.
  SdkConfig probe;
  if (!Apply(probe, it->second, v).empty()) return false;
  C().overrides[key] = v;
  C().loaded = false;
  return true;
}

void SdkConfig::Reset() {
  C().overrides.clear();
  C().loaded = false;
}

}  // namespace eng::sdk
