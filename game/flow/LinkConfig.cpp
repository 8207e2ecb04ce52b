/*
 * Builds the link set by laying file values over built-in ones, key by key. Load supplies the
 * path, LoadFile parses and checks, and the two Open functions load afresh before passing an
 * address to OpenLink.
 */
#include "game/flow/LinkConfig.h"

#include "platform/data/Registry.h"

#include <cctype>

#include "platform/core/Log.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/JsonFile.h"
#include "platform/device/OpenLink.h"
#include "platform/net/Url.h"

namespace {

// Package identifiers are dotted names; anything else would not be a store id.
bool IsPackageName(const std::string& s) {
  // The empty test must come first, since front() and back() are undefined on an empty string.
  // "a.b_1" passes; ".a", "a." and "a-b" do not.
  if (s.empty() || s.size() > 255 || s.front() == '.' || s.back() == '.') return false;
  // The cast matters because std::isalnum is undefined for negative values, which a plain char can
  // hold.
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_')) return false;
  return true;
}

}  // namespace

LinkConfig LinkConfig::Defaults() {
  LinkConfig c;
  c.privacyPolicy = "https://vostrel.example/privacy-policy";
  c.storePrefix = "https://play.google.com/store/apps/details?id=";
  c.packageName = "com.vela.vostrel";
  return c;
}

LinkConfig LinkConfig::Load() {
  return LoadFile(eng::AssetDatabase::Main().root() + "/" + kFile);
}

LinkConfig LinkConfig::LoadFile(const std::string& fullPath) {
  // Starting from a complete set means every early return below still hands back all three values.
  LinkConfig c = Defaults();
  const std::string where = std::string("assets/") + kFile;
  nlohmann::json j;
  std::string err;
  if (!eng::data::ReadJsonFile(fullPath, j, err)) {
    eng::Log::Error(where + ": " + err + "; the built-in links serve");
    return c;
  }
  if (!j.is_object()) {
    eng::Log::Error(where + ": expected an object; the built-in links serve");
    return c;
  }
  // Judges each key alone: a bad packageName leaves an accepted storePrefix in place.
  auto text = [&](const char* key, std::string& out, bool (*ok)(const std::string&), const char* what) {
    auto it = j.find(key);
    // An absent key is allowed and keeps the built-in value without a log line.
    if (it == j.end()) return;
    // The type test has to precede get<std::string>(), which throws on a value that is not a
    // string.
    if (!it->is_string() || !ok(it->get<std::string>())) {
      eng::Log::Error(where + ": \"" + key + "\" must be " + what + "; the built-in value serves");
      return;
    }
    out = it->get<std::string>();
  };
  auto isLink = [](const std::string& s) { return eng::OpenLink::IsAllowed(s); };
  text("privacyPolicy", c.privacyPolicy, isLink, "an http or https address");
  text("storePrefix", c.storePrefix, isLink, "an http or https address");
  text("packageName", c.packageName, &IsPackageName, "a package name (letters, digits, '.', '_')");
  return c;
}

// Only the name is encoded, so the prefix must already end where the name belongs, as in "id=".
std::string LinkConfig::StorePage() const { return storePrefix + eng::Url::Encode(packageName); }

bool LinkConfig::OpenPrivacyPolicy() { return eng::OpenLink::Open(Load().privacyPolicy); }

bool LinkConfig::OpenStorePage() { return eng::OpenLink::Open(Load().StorePage()); }
