/*
 * Keeps the ad accounts in one process-wide list, filled from a JSON file on first read and
 * searched from the front. Sdk_Keys decides whether a load is due, LoadFile parses and replaces
 * the list, and GetSDKProperty reads through Sdk_Keys, so a lookup can trigger the load too.
 */
#include "ads/mediation/SdkKeyManager.h"

#include <nlohmann/json.hpp>

#include "ads/mediation/AddIds.h"
#include "platform/core/Log.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/JsonFile.h"

namespace {

std::vector<ApplovinSDKProperties>& Keys() {
  static std::vector<ApplovinSDKProperties> k;
  return k;
}

bool& Loaded() {
  static bool l = false;
  return l;
}

}  // namespace

void SdkKeyManager::LoadFile(const std::string& fullPath) {
  // Set before reading, so a missing or broken file is tried and reported once, not at every
  // lookup.
  Loaded() = true;
  // Clearing invalidates the pointers that GetSDKProperty handed out earlier; callers must not
  // keep them across a reload.
  Keys().clear();
  nlohmann::json j;
  std::string err;
  if (!eng::data::ReadJsonFile(fullPath, j, err)) {
    eng::Log::Error(fullPath + ": " + err + "; no ad accounts are known");
    return;
  }
  // A root that is not an object yields end() and so shares the error branch of a missing list.
  auto it = j.is_object() ? j.find("sdkKeys") : j.end();
  if (it == j.end() || !it->is_array()) {
    eng::Log::Error(fullPath + ": no \"sdkKeys\" list; no ad accounts are known");
    return;
  }
  for (size_t i = 0; i < it->size(); ++i) {
    const auto& e = (*it)[i];
    // A faulty entry is skipped alone and the rest still load; the index in the message counts
    // from 0.
    auto name = e.is_object() ? e.find("AccountName") : e.end();
    auto key = e.is_object() ? e.find("sdkKey") : e.end();
    if (name == e.end() || key == e.end() || !name->is_string() || !key->is_string()) {
      // The line names the entry, never its key.
      eng::Log::Error(fullPath + ": sdkKeys[" + std::to_string(i) +
                      "] needs the texts \"AccountName\" and \"sdkKey\"; it is left out");
      continue;
    }
    Keys().push_back({name->get<std::string>(), key->get<std::string>()});
  }
}

const std::vector<ApplovinSDKProperties>& SdkKeyManager::Sdk_Keys() {
  if (!Loaded()) {
    const std::string& root = eng::AssetDatabase::Main().root();
    // Without an asset root the list stays empty, and later reads do not try again.
    if (root.empty()) Loaded() = true;
    else LoadFile(root + "/" + AddIds::kFile);
  }
  return Keys();
}

SdkKeyScriptable* SdkKeyManager::GetSdkObject() {
  return eng::Resources::Load<SdkKeyScriptable>("ApplovinSdkKey");
}

const ApplovinSDKProperties* SdkKeyManager::GetSDKProperty(const std::string& StringToMatch) {
  for (const auto& p : Sdk_Keys())
    if (p.AccountName == StringToMatch || p.sdkKey == StringToMatch) return &p;
  return nullptr;
}
