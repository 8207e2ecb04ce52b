#pragma once
// One row of the language panel. Its click highlights the row and makes the language of the
// clicked object's language setter current (without saving the choice).
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/localization/SetLanguage.h"
#include "platform/ui/Text.h"

class CurrentLanguage : public eng::Component {
  VOSTREL_COMPONENT(CurrentLanguage)

  eng::Ref<eng::GameObject> highlighter;  // the row's highlight
  eng::Ref<eng::Text> languageText;       // the language's name
  eng::Ref<eng::SetLanguage> m_Language;  // the setter found at the last click

  // Highlights this row alone and applies the clicked row's language.
  void Click_Task();
  // Shows or hides this row's highlight, with the matching text colour.
  void SetHighlighted(bool on);
};

// The language setter of the UI object just clicked (the event system's selection); when no
// selection carries one (a scripted press), the one on `row`'s object or below it.
eng::SetLanguage* ClickedLanguageSetter(const eng::Component& row);
