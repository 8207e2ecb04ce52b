#pragma once
// Shared set-up for the game's tests: the engine booted headless once per process (scene data,
// input and UI, physics, tweens), then a fresh engine per test with its own data folder, English
// texts, a fixed seed and normal time. Header-only, so each game test binary takes what it uses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Boot.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/InputScript.h"
#include "platform/localization/Localization.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SettingsStore.h"
#include "platform/tween/Tween.h"

namespace gametest {

constexpr double kFrame = 1.0 / 60;

// This process's scratch folder below the system's temp folder.
inline std::filesystem::path ScratchRoot() {
  return std::filesystem::temp_directory_path() / ("vostrel_game_tests_" + std::to_string(::getpid()));
}

// A folder of its own below this process's scratch folder, emptied. The scratch folder goes when
// the process ends.
inline std::string FreshDataDir(const std::string& name) {
  namespace fs = std::filesystem;
  static bool cleanup = [] {
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(ScratchRoot(), ec);
    });
    return true;
  }();
  (void)cleanup;
  fs::path p = ScratchRoot() / name;
  std::error_code ec;
  fs::remove_all(p, ec);
  fs::create_directories(p, ec);
  return p.string();
}

// The engine as the program starts it, minus a window; the assets of the source tree.
inline void BootOnce() {
  static bool booted = [] {
    eng::BootOptions opt;
    opt.assetsRoot = VOSTREL_ASSETS;
    eng::BootEngine(opt);
    return true;
  }();
  (void)booted;
}

// A new launch: no scene, no routine or tween, empty settings in a new data folder, English.
inline void FreshEngine(const std::string& dataDirName) {
  eng::Engine::Shutdown();
  BootOnce();
  eng::Time::timeScale = 1;
  eng::DataFolder::SetOverride(FreshDataDir(dataDirName));
  eng::SettingsStore::Reload();
  eng::SettingsStore::DeleteAll();
  eng::Localization::ResetMain();
  eng::Localization::Main().SetStateFile("");
  eng::Localization::Main().SetCurrentLanguage("English");
  eng::Random::InitState(1);
  eng::InputScript::Clear();
}

inline void Frames(int n) {
  for (int i = 0; i < n; ++i) eng::Engine::Step(kFrame);
}

// Runs frames until `seconds` of game time have passed (stalls while the time scale is 0, so a
// cap on frames keeps a test from hanging).
inline void Seconds(double seconds, int maxFrames = 100000) {
  double until = eng::Time::timeD + seconds - 1e-9;
  for (int i = 0; i < maxFrames && eng::Time::timeD < until; ++i) eng::Engine::Step(kFrame);
}

// Loads a scene of assets/scenes and lets its first frame run.
inline bool LoadScene(const std::string& name) {
  if (!eng::SceneManager::LoadScene(name)) return false;
  Frames(1);
  eng::Scene* s = eng::SceneManager::GetActiveScene();
  return s && s->name() == name;
}

// Collects log lines while alive.
struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    eng::Log::SetForceOn(true);
    eng::Log::SetSink([this](eng::LogLevel, std::string_view l) { lines.emplace_back(l); });
  }
  ~LogCapture() {
    eng::Log::SetSink(nullptr);
    eng::Log::SetForceOn(false);
  }
  bool Has(const std::string& text) const {
    for (auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace gametest
