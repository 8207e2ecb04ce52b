/*
 * Handles a click on a language row: the panel's highlights are cleared through LanguageMain, this
 * row's is lit, and the language setter found from the click is applied.
 */
#include "game/flow/CurrentLanguage.h"

#include "platform/data/Registry.h"

#include "game/flow/LanguageMain.h"
#include "platform/core/Log.h"
#include "platform/ui/EventSystem.h"

eng::SetLanguage* ClickedLanguageSetter(const eng::Component& row) {
  // No event system, no selection, or a selection without a setter each fall through to the search
  // from the row.
  if (eng::EventSystem* es = eng::EventSystem::current.Get())
    if (eng::GameObject* sel = es->currentSelectedGameObject())
      if (auto* s = sel->GetComponent<eng::SetLanguage>()) return s;
  return row.gameObject() ? row.gameObject()->GetComponentInChildren<eng::SetLanguage>(true) : nullptr;
}

void CurrentLanguage::SetHighlighted(bool on) {
  if (eng::GameObject* h = highlighter.Get()) h->SetActive(on);
  if (eng::Text* t = languageText.Get()) t->SetColor(on ? LanguageMain::kSelectedColor : LanguageMain::kNormalColor);
}

void CurrentLanguage::Click_Task() {
  // Clearing has to come first, or it would switch off the highlight set on the next line.
  if (LanguageMain* main = LanguageMain::Instance()) main->DeactivateHighlighters();
  SetHighlighted(true);
  m_Language = ClickedLanguageSetter(*this);
  // Without a setter the row stays highlighted, but the language does not change.
  if (eng::SetLanguage* s = m_Language.Get()) s->ApplyLanguage();
  else eng::Log::Error("CurrentLanguage: the clicked row has no language setter");
}

REGISTER_COMPONENT(CurrentLanguage)
    .field("highlighter", &CurrentLanguage::highlighter)
    .field("languageText", &CurrentLanguage::languageText)
    .field("m_Language", &CurrentLanguage::m_Language)
    .op("Click_Task", &CurrentLanguage::Click_Task);
