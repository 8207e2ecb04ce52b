#pragma once
// The per-user folder for everything the game keeps between runs: the save file, the settings
// store, catalogue caches, promo images and videos.
//
// Without an override it is $XDG_DATA_HOME/vostrel, else ~/.local/share/vostrel. The folder is
// created the first time its path is asked for.
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

class DataFolder {
 public:
  // Uses `path` instead of the per-user folder (the --data-dir option, tests); "" restores it.
  static void SetOverride(const std::string& path);
  // The folder, created if missing (a creation failure is logged once and the path still returned).
  static std::string Path();
  // Path() + "/" + fileName; "" (and an error line) when fileName is not a plain file name.
  static std::string PathFor(std::string_view fileName);
  // A plain file name: no folder separators, not "." or "..", no control characters, not empty.
  static bool IsPlainFileName(std::string_view name);
  // Whether the folder (created if missing) takes a file: "" when it does, else why not. The
  // program asks before its first scene, so that no progress is played into a folder that
  // cannot keep it.
  static std::string CheckWritable();
  // Changes each time the folder changes, so that caches of its contents know to reload.
  static uint64_t generation();
};

}  // namespace eng
