#pragma once
// Saves a language choice: makes the clicked row's language current and stores the row's
// index in the save file.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/localization/SetLanguage.h"
#include "platform/ui/Button.h"

class Language_Manager : public eng::Component {
  VOSTREL_COMPONENT(Language_Manager)

  eng::Ref<eng::Transform> languages_Btns;  // no operation reads it
  eng::Ref<eng::Button> Apply_Btn;          // no operation reads it
  int Seleted_Index = 0;                    // the row index this component stores
  eng::Ref<eng::SetLanguage> m_Language;    // the setter found at the last press
  std::string m_LanguageStr;                // that setter's language name

  // Applies the clicked row's language (if the table knows it) and saves Seleted_Index.
  void OnPressed();
};
