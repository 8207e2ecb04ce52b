#pragma once
// One entry of a cross-promotion catalogue: the promoted app's title, the address of its image
// (of its video in the video catalogue) and its store package identifier.
#include <cstdint>
#include <string>

// The kind of an in-house placement; its member name is also part of file names.
enum class InHouse : int32_t { TopBanner = 0, SmartBanner = 1, Icon = 2, Big = 3, Native = 4, InhouseAd = 5, AppOpen = 6, LevelAd = 7 };

// The member name ("Icon", "LevelAd", ...).
const char* InHouseName(InHouse k);

struct AppItem {
  std::string AppTitle;
  std::string IconUrl;
  std::string Id;

  // Whether `id` is a store package identifier we accept: letters, digits, dots and underscores,
  // not empty, not only dots. It becomes part of a file name and of a store link.
  static bool IsValidId(const std::string& id);
};
