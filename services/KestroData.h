#pragma once
// The record read from the geolocation service's answer: only the country's English name.
#include <optional>
#include <string>

class KestroData {
 public:
  std::string country_name;

  // Reads `jsonString` by member name: a missing or non-text "country_name" reads as empty.
  // std::nullopt (and `error` set) when the text is not a JSON object.
  static std::optional<KestroData> CreateFromJSON(const std::string& jsonString, std::string* error = nullptr);
};
