#pragma once
// The progress record kept in the save file: the player's cash and the chosen language row.
#include <cstdint>

class GameData {
 public:
  float Cash = 0;                     // the player's money
  int32_t selectedLanguageIndex = 0;  // row of the chosen language in the language panel

  bool operator==(const GameData&) const = default;
};
