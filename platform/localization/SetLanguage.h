#pragma once
// A language setter: sits on a clickable row of a language list, names a language, and makes
// it the current one when asked (scene data binds the row's click to ApplyLanguage).
#include <string>

#include "platform/core/Component.h"

namespace eng {

class SetLanguage : public Component {
  VOSTREL_COMPONENT(SetLanguage)

  std::string language;  // name or code as the table has it ("Russian", "pt-BR"); a region part may be dropped

  // Makes `language` current if the localisation table knows it; logs and ignores it otherwise.
  void ApplyLanguage();
  // Whether the table knows `language` (full name, or without its region part).
  bool IsKnown() const;
};

}  // namespace eng
