#include "platform/localization/SetLanguage.h"

#include "platform/data/Registry.h"

#include "platform/localization/Localization.h"

namespace eng {

bool SetLanguage::IsKnown() const { return Localization::Main().HasLanguage(language, true); }

void SetLanguage::ApplyLanguage() {
  // SetCurrentLanguage logs an unknown name and changes nothing.
  Localization::Main().SetCurrentLanguage(language);
}

REGISTER_COMPONENT(SetLanguage)
    .field("language", &SetLanguage::language)
    .op("ApplyLanguage", &SetLanguage::ApplyLanguage);

}  // namespace eng
