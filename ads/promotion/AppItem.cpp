/*
 * Turns placement kinds into names, checks package identifiers and registers both types with the
 * data layer.
 */
#include "ads/promotion/AppItem.h"
#include "platform/data/Registry.h"

const char* InHouseName(InHouse k) {
  switch (k) {
    case InHouse::TopBanner: return "TopBanner";
    case InHouse::SmartBanner: return "SmartBanner";
    case InHouse::Icon: return "Icon";
    case InHouse::Big: return "Big";
    case InHouse::Native: return "Native";
    case InHouse::InhouseAd: return "InhouseAd";
    case InHouse::AppOpen: return "AppOpen";
    case InHouse::LevelAd: return "LevelAd";
  }
  // Reached only by a number outside the enumeration, such as one cast from data.
  return "Unknown";
}

bool AppItem::IsValidId(const std::string& id) {
  if (id.empty() || id.size() > 200) return false;
  bool nonDot = false;
  for (char c : id) {
    // Explicit ASCII ranges keep the result independent of locale; accented letters, slashes and
    // spaces are refused.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
    if (!ok) return false;
    // Dots alone could name a directory: ".." fails, while "a.b" passes.
    if (c != '.') nonDot = true;
  }
  return nonDot;
}

// These names repeat the strings in InHouseName(); change both together.
REGISTER_ENUM(InHouse, {{"TopBanner", InHouse::TopBanner},
                        {"SmartBanner", InHouse::SmartBanner},
                        {"Icon", InHouse::Icon},
                        {"Big", InHouse::Big},
                        {"Native", InHouse::Native},
                        {"InhouseAd", InHouse::InhouseAd},
                        {"AppOpen", InHouse::AppOpen},
                        {"LevelAd", InHouse::LevelAd}});
REGISTER_STRUCT(AppItem).field("AppTitle", &AppItem::AppTitle).field("IconUrl", &AppItem::IconUrl).field("Id", &AppItem::Id);
