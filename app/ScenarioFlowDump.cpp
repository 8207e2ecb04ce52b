// Dump fields of the progress record and the language, for scripts that check saving.
#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "game/flow/DataManager.h"
#include "platform/localization/Localization.h"

namespace {

// "save": the record the game holds (what the save file was last read back as), null without a
// data manager; "language": the localisation package's current language.
[[maybe_unused]] const bool kRegistered = [] {
  ScenarioRunner::RegisterDumpField("save", [](nlohmann::json& v) {
    DataManager* dm = DataManager::Instance();
    if (!dm || !dm->Data) {
      v = nullptr;
      return;
    }
    v = nlohmann::json{{"Cash", dm->Data->Cash}, {"selectedLanguageIndex", dm->Data->selectedLanguageIndex}};
  });
  ScenarioRunner::RegisterDumpField("language", [](nlohmann::json& v) {
    v = eng::Localization::Main().currentLanguage();
  });
  return true;
}();

}  // namespace
