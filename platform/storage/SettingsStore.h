#pragma once
// The persistent key-value store: integer, float and string values under text keys, kept as a
// JSON object in "settings.json" in the data folder.
//
// Every change is written through at once (atomically), so a crash or kill never loses a value
// whose Set call returned and never leaves a broken file. A file that cannot be parsed is set
// aside with an error line and the store starts empty. Main thread only.
//
// Values are typed: reading a key with the getter of another kind answers the fallback, except
// that GetFloat also reads integers.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class SettingsStore {
 public:
  enum class Kind { None, Int, Float, String };
  static constexpr const char* kFileName = "settings.json";

  // The integer under `key`, or `fallback` when absent or of another kind.
  static int GetInt(std::string_view key, int fallback = 0);
  // Stores an integer under `key` (replacing a value of any kind).
  static void SetInt(std::string_view key, int value);
  // The float (or integer) under `key`, or `fallback`.
  static float GetFloat(std::string_view key, float fallback = 0.0f);
  // Stores a float; NaN and infinities cannot be kept and are refused with a warning.
  static void SetFloat(std::string_view key, float value);
  // The string under `key`, or `fallback`.
  static std::string GetString(std::string_view key, std::string_view fallback = "");
  // Stores a string.
  static void SetString(std::string_view key, std::string_view value);
  // Whether any value is stored under `key`.
  static bool HasKey(std::string_view key);
  // The kind of the value under `key` (None when absent).
  static Kind KindOf(std::string_view key);
  // Removes `key` and its value.
  static void DeleteKey(std::string_view key);
  // Removes every key.
  static void DeleteAll();
  // Writes the store now; changes are written as they happen, so this only retries a write
  // that failed. Answers whether the file holds the current values.
  static bool Save();
  // Every stored key, sorted.
  static std::vector<std::string> Keys();
  // Forgets the values in memory and reads the file again.
  static void Reload();
  // The file behind the store (in the current data folder).
  static std::string FilePath();
};

}  // namespace eng
