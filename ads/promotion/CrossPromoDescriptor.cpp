#include "ads/promotion/CrossPromoDescriptor.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/data/JsonFile.h"

namespace {

// A member as text: a number in its text form, absent or null as empty.
std::string Member(const nlohmann::json& e, const char* key) {
  if (!e.is_object()) return {};
  auto it = e.find(key);
  if (it == e.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

}  // namespace

bool CrossPromoDescriptor::Parse(const std::string& json, CrossPromoDescriptor& out, std::string& error,
                                 const std::string& who) {
  out = CrossPromoDescriptor{};
  nlohmann::json root;
  if (!eng::data::ParseJsonText(json, root, error)) return false;
  if (!root.is_object()) return true;
  auto list = root.find("AppsList-Android");
  if (list == root.end() || !list->is_array()) return true;
  for (size_t i = 0; i < list->size(); ++i) {
    const auto& e = (*list)[i];
    AppItem item{Member(e, "AppTitle"), Member(e, "IconUrl"), Member(e, "Id")};
    if (!AppItem::IsValidId(item.Id)) {
      // The Id becomes a file name and a store link: anything but a package identifier is refused.
      eng::Log::Error(who + ": catalogue entry " + std::to_string(i) +
                      " is skipped: its Id is not a store identifier (letters, digits, dots, underscores)");
      continue;
    }
    out.Items.push_back(std::move(item));
  }
  out.AppsCount = static_cast<int32_t>(out.Items.size());
  return true;
}
