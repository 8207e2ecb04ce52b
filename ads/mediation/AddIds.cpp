/*
 * Fills the static ad identifiers from a JSON file at startup, laying each valid key over the
 * value already held. The startup hook at the end runs Load, which locates the file under the main
 * asset root and hands it to LoadFile, where two small readers skip absent keys and log mistyped
 * ones. The link override is stored apart from the fields and applied last on each path, so
 * neither a file nor a reset displaces it.
 */
#include "ads/mediation/AddIds.h"

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/JsonFile.h"

// Built-in values of a build without its configuration file: Google's published AdMob test
// application and identifiers of the right form that no network knows.
std::string AddIds::AdmobAppId = "ca-app-pub-3940256099942544~3347511713";
std::string AddIds::AppLovinInterstitialId = "0000000000000001";
std::string AddIds::AppLovinRVId = "0000000000000002";
std::string AddIds::AppLovinBannerId = "0000000000000003";
std::string AddIds::LevelPlayAppkey = "000000001";
std::string AddIds::AppName = "Vostrel";
std::string AddIds::Package = "com.vela.vostrel";
std::string AddIds::Version = "1.0.1";
int AddIds::Bundle = 2;
std::string AddIds::AppleAppID;
std::string AddIds::JsonLink;
int AddIds::AdsMissCount = 1;
std::string AddIds::StoreUrl = "https://play.google.com/store/apps/details";

namespace {

std::optional<std::string>& Override() {
  static std::optional<std::string> o;
  return o;
}

void ReadString(const nlohmann::json& j, const char* key, std::string& into, const std::string& file) {
  auto it = j.find(key);
  // An absent key is no error: the field silently keeps its value.
  if (it == j.end()) return;
  if (!it->is_string()) {
    eng::Log::Error(file + ": \"" + key + "\" is not a text; the built-in value serves");
    return;
  }
  into = it->get<std::string>();
}

void ReadInt(const nlohmann::json& j, const char* key, int& into, const std::string& file) {
  auto it = j.find(key);
  if (it == j.end()) return;
  // The range is tested as long long, before narrowing to int: 3000000000 is refused, 1000000
  // still passes, and 2.0 fails because it is stored as a floating-point number.
  if (!it->is_number_integer() || it->get<long long>() < -1000000 || it->get<long long>() > 1000000) {
    eng::Log::Error(file + ": \"" + key + "\" is not a whole number; the built-in value serves");
    return;
  }
  into = it->get<int>();
}

void ApplyOverride() {
  // An override holding an empty text still counts and empties the link; only nullopt leaves the
  // link alone.
  if (Override()) AddIds::JsonLink = *Override();
}

}  // namespace

// Repeats the initialisers above by hand, so a changed default must be changed in both places.
void AddIds::ResetToBuiltIn() {
  AdmobAppId = "ca-app-pub-3940256099942544~3347511713";
  AppLovinInterstitialId = "0000000000000001";
  AppLovinRVId = "0000000000000002";
  AppLovinBannerId = "0000000000000003";
  LevelPlayAppkey = "000000001";
  AppName = "Vostrel";
  Package = "com.vela.vostrel";
  Version = "1.0.1";
  Bundle = 2;
  AppleAppID.clear();
  JsonLink.clear();
  AdsMissCount = 1;
  StoreUrl = "https://play.google.com/store/apps/details";
  ApplyOverride();
}

bool AddIds::LoadFile(const std::string& fullPath) {
  nlohmann::json j;
  std::string err;
  bool ok = eng::data::ReadJsonFile(fullPath, j, err);
  // A file holding an array or a bare value can parse well and still have no keys to look up, so
  // it is handled like an unreadable one.
  if (ok && !j.is_object()) {
    ok = false;
    err = "the root is not an object";
  }
  if (!ok) {
    eng::Log::Error(fullPath + ": " + err + "; the built-in ad identifiers serve");
    ApplyOverride();
    return false;
  }
  ReadString(j, "AdmobAppId", AdmobAppId, fullPath);
  ReadString(j, "AppLovinInterstitialId", AppLovinInterstitialId, fullPath);
  ReadString(j, "AppLovinRVId", AppLovinRVId, fullPath);
  ReadString(j, "AppLovinBannerId", AppLovinBannerId, fullPath);
  ReadString(j, "LevelPlayAppkey", LevelPlayAppkey, fullPath);
  ReadString(j, "AppName", AppName, fullPath);
  ReadString(j, "Package", Package, fullPath);
  ReadString(j, "Version", Version, fullPath);
  ReadInt(j, "Bundle", Bundle, fullPath);
  ReadString(j, "AppleAppID", AppleAppID, fullPath);
  ReadString(j, "JsonLink", JsonLink, fullPath);
  ReadInt(j, "AdsMissCount", AdsMissCount, fullPath);
  ReadString(j, "StoreUrl", StoreUrl, fullPath);
  ApplyOverride();
  return true;
}

void AddIds::Load() {
  const std::string& root = eng::AssetDatabase::Main().root();
  if (root.empty()) {
    ApplyOverride();
    return;
  }
  LoadFile(root + "/" + kFile);
}

void AddIds::SetJsonLinkOverride(std::optional<std::string> link) {
  Override() = std::move(link);
  ApplyOverride();
}

const std::optional<std::string>& AddIds::jsonLinkOverride() { return Override(); }

namespace {
// The comma expression gives the call a value, so initialising this constant registers the hook
// during static initialisation.
[[maybe_unused]] const bool kRegistered = (eng::Engine::AddStartupHook(&AddIds::Load), true);
}  // namespace
