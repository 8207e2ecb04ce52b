/*
 * Handles a press on a language row in two independent steps. First the row's setter supplies a
 * language name, which becomes current if the localization table has it. Then Seleted_Index goes
 * into the DataManager record and is saved.
 */
#include "game/flow/Language_Manager.h"

#include "platform/data/Registry.h"

#include "game/flow/CurrentLanguage.h"
#include "game/flow/DataManager.h"
#include "platform/core/Log.h"
#include "platform/localization/Localization.h"

void Language_Manager::OnPressed() {
  // Looked up again at each press, so m_Language and m_LanguageStr describe the latest press only.
  m_Language = ClickedLanguageSetter(*this);
  if (eng::SetLanguage* s = m_Language.Get()) {
    m_LanguageStr = s->language;
    // Known by its full name or without its region part; an unknown one is ignored.
    if (eng::Localization::Main().HasLanguage(m_LanguageStr, true))
      eng::Localization::Main().SetCurrentLanguage(m_LanguageStr);
  } else {
    // Clears the name left by an earlier press, so it can't pass for this one's.
    m_LanguageStr.clear();
    eng::Log::Error("Language_Manager: the pressed row has no language setter");
  }
  DataManager* dm = DataManager::Instance();
  if (!dm || !dm->Data) {
    eng::Log::Error("Language_Manager: no data manager; the choice is not saved");
    return;
  }
  // Reached whether or not a setter was found, because the index is this component's own field. It
  // must be set before SaveAndLoad for the save to carry it.
  dm->Data->selectedLanguageIndex = Seleted_Index;
  dm->SaveAndLoad();
}

REGISTER_COMPONENT(Language_Manager)
    .field("languages_Btns", &Language_Manager::languages_Btns)
    .field("Apply_Btn", &Language_Manager::Apply_Btn)
    .field("Seleted_Index", &Language_Manager::Seleted_Index)
    .field("m_Language", &Language_Manager::m_Language)
    .field("m_LanguageStr", &Language_Manager::m_LanguageStr)
    .op("OnPressed", &Language_Manager::OnPressed);
