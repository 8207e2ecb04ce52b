/*
 * Connects the saved language position to the visible rows: Start reads it from the DataManager
 * record and highlights the row at that place in languages. The save holds only a position, so
 * reordering the rows changes which one an existing save highlights.
 */
#include "game/flow/LanguageMain.h"

#include "platform/data/Registry.h"

#include <string>

#include "game/flow/CurrentLanguage.h"
#include "game/flow/DataManager.h"
#include "platform/core/Log.h"

eng::Ref<LanguageMain> LanguageMain::instance;

void LanguageMain::Awake() { instance = this; }

void LanguageMain::Start() {
  DataManager* dm = DataManager::Instance();
  if (!dm || !dm->Data) {
    eng::Log::Error("LanguageMain: no data manager; no row highlighted");
    return;
  }
  int i = dm->Data->selectedLanguageIndex;
  // With three rows, 0 to 2 pass while -1 and 3 stop here; the range tests come first so that
  // languages[i] is never read out of bounds.
  if (i < 0 || i >= static_cast<int>(languages.size()) || !languages[i]) {
    eng::Log::Error("LanguageMain: saved language index " + std::to_string(i) + " has no row");
    return;
  }
  languages[i]->SetHighlighted(true);
}

void LanguageMain::DeactivateHighlighters() {
  for (auto& row : languages)
    if (CurrentLanguage* r = row.Get()) r->SetHighlighted(false);
}

REGISTER_COMPONENT(LanguageMain)
    .field("languages", &LanguageMain::languages)
    .op("DeactivateHighlighters", &LanguageMain::DeactivateHighlighters);
