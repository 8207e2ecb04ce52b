#pragma once
// Boots the engine once per benchmark program, as the game does, with its data in a folder of
// its own under the temp directory (emptied first when `fresh`) and the texts in English.
#include <filesystem>
#include <string>

#include "platform/Boot.h"
#include "platform/localization/Localization.h"
#include "platform/storage/DataFolder.h"

namespace bench {

inline void BootOnce(const char* folder, bool fresh = false) {
  static bool booted = [&] {
    std::string dir = (std::filesystem::temp_directory_path() / folder).string();
    if (fresh) std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    eng::DataFolder::SetOverride(dir);
    eng::BootOptions opt;
    opt.assetsRoot = VOSTREL_ASSETS;
    eng::BootEngine(opt);
    eng::Localization::Main().SetStateFile("");
    eng::Localization::Main().SetCurrentLanguage("English");
    return true;
  }();
  (void)booted;
}

}  // namespace bench
