#pragma once
// One parsed cross-promotion catalogue (images or videos).
#include <string>
#include <vector>

#include "ads/promotion/AppItem.h"

struct CrossPromoDescriptor {
  int32_t AppsCount = 0;
  int32_t Version = 0;  // never read from the document
  std::vector<AppItem> Items;

  // Parses a catalogue's text; false (with `error`) when the text is not JSON. Entries whose Id
  // is not a store identifier are left out with one error line naming `who`.
  static bool Parse(const std::string& json, CrossPromoDescriptor& out, std::string& error,
                    const std::string& who = "CrossPromo");
};
