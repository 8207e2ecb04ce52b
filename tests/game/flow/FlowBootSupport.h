#pragma once
// Shared pieces of the boot, save-file, settings and language tests: a fresh engine with a temp
// data folder (the save file, the settings store and the stored language live there), the log
// lines written meanwhile, and the scene source whose scenes are built by code.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/support/GameTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/data/JsonSceneSource.h"
#include "platform/device/DeviceInfo.h"
#include "platform/localization/Localization.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/QualitySettings.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SettingsStore.h"
#include "support/CodeSceneSource.h"

namespace flowtest {

using namespace eng;

using gametest::Frames;
using gametest::kFrame;

// Runs frames until `seconds` of game time have passed since the call.
inline void RunFor(double seconds) { gametest::Seconds(seconds); }

using testsupport::CodeSceneSource;

class FlowTest : public ::testing::Test {
 protected:
  std::string dir;
  std::vector<std::string> errors;
  std::vector<std::string> lines;

  void SetUp() override {
    char tmpl[] = "/tmp/vostrel-flow-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    Engine::Shutdown();
    Engine::headless = true;
    DataFolder::SetOverride(dir);
    SettingsStore::Reload();
    Log::SetForceOn(true);  // the ads layer switches the log off on its first frame
    Log::SetSink([this](LogLevel l, std::string_view t) {
      lines.emplace_back(t);
      if (l == LogLevel::Error) errors.emplace_back(t);
    });
    data::InstallSceneSource(VOSTREL_ASSETS);
    errors.clear();  // the build list may name scenes other areas have not written yet
    Localization::ResetMain();
    QualitySettings::Reset();
    GraphicsSettings::SetRenderPipelineAsset(nullptr);
    Time::timeScale = 1;
  }

  void TearDown() override {
    Engine::Shutdown();
    SceneManager::SetSource(nullptr);
    DeviceInfo::SetMemoryOverrideMB(std::nullopt);
    DeviceInfo::SetRendererOverride(std::nullopt);
    Localization::ResetMain();
    Log::SetSink(nullptr);
    Log::SetForceOn(false);
    DataFolder::SetOverride("");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // A new launch on the same device: the engine and the packages start again, files stay.
  void Relaunch() {
    Engine::Shutdown();
    Localization::ResetMain();
    SettingsStore::Reload();
    data::InstallSceneSource(VOSTREL_ASSETS);
    errors.clear();
  }

  bool Logged(const std::string& part) const {
    for (auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::string Errors() const {
    std::string s;
    for (auto& e : errors) s += e + "\n";
    return s;
  }
  // File names in the data folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> v;
    for (auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename());
    std::sort(v.begin(), v.end());
    return v;
  }
  std::vector<uint8_t> SaveBytes() const {
    auto b = AtomicFile::ReadBytes(dir + "/Vostrel.Data");
    return b ? *b : std::vector<uint8_t>{};
  }
};

}  // namespace flowtest
