/*
 * Parses into a local error string so that callers may pass a null `error`, and tells a failed
 * parse apart from an object that merely lacks a usable country.
 */
#include "services/KestroData.h"

#include "platform/data/JsonFile.h"

std::optional<KestroData> KestroData::CreateFromJSON(const std::string& jsonString, std::string* error) {
  nlohmann::json j;
  std::string err;
  if (!eng::data::ParseJsonText(jsonString, j, err)) {
    if (error) *error = err;
    return std::nullopt;
  }
  if (!j.is_object()) {
    if (error) *error = "not a JSON object";
    return std::nullopt;
  }
  KestroData d;
  auto it = j.find("country_name");
  if (it != j.end() && it->is_string()) d.country_name = it->get<std::string>();
  return d;
}
