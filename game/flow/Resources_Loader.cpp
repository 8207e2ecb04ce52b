#include "game/flow/Resources_Loader.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/Prefab.h"

void Resources_Loader::Execute() {
  std::string err;
  eng::Prefab* p = eng::AssetDatabase::Main().LoadTemplate(kTemplateName, &err);
  if (!p) {
    eng::Log::Error(std::string("Resources_Loader: no template \"") + kTemplateName + "\": " + err);
    return;
  }
  // The template's root carries DontDestroyResources_, which moves the copy to the persistent
  // scene as it wakes.
  if (!eng::Instantiate(p)) eng::Log::Error(std::string("Resources_Loader: \"") + kTemplateName + "\" could not be created");
}

namespace {
[[maybe_unused]] const bool kRegistered = (eng::Engine::AddStartupHook(&Resources_Loader::Execute), true);
}  // namespace
