/*
 * Gives each test a clean engine state and a record of what was logged. SetUp and TearDown bracket
 * the test body; in between, Frames advances the engine by hand while the log sink appends to a
 * list guarded by a mutex, which the query methods read through a copy. A derived fixture that
 * changes SdkConfig must do so after calling this SetUp, since it resets the configuration.
 */
#pragma once
// Shared set-up of the services tests: the engine booted headless once per process, then a fresh
// engine per test with its own data folder, the stand-ins' settings back to the packaged file
// (plus overrides), and the log captured.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Boot.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/sdk/SdkConfig.h"
#include "platform/sdk/Workers.h"
#include "platform/sdk/firebase/FirebaseAnalytics.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SettingsStore.h"

namespace servicestest {

constexpr double kFrame = 1.0 / 60;

inline std::string FreshDataDir(const std::string& name) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side out of each other's folders.
  fs::path p = fs::temp_directory_path() / ("vostrel_services_tests_" + std::to_string(::getpid())) / name;
  std::error_code ec;
  // Clears what an earlier test of the same name left in this process's folder.
  fs::remove_all(p, ec);
  fs::create_directories(p, ec);
  return p.string();
}

struct LogLine {
  eng::LogLevel level;
  std::string text;
};

class ServicesTest : public ::testing::Test {
 protected:
  std::string dataDir;

  void SetUp() override {
    eng::Engine::Shutdown();
    // The static's initializer runs once, so later tests in the process skip the boot.
    static bool booted = [] {
      eng::BootOptions opt;
      opt.assetsRoot = VOSTREL_ASSETS;
      eng::BootEngine(opt);
      return true;
    }();
    (void)booted;
    eng::sdk::SdkConfig::Reset();
    dataDir = FreshDataDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The override must precede Reload, so that the settings are read from, and then deleted in,
    // this test's folder.
    eng::DataFolder::SetOverride(dataDir);
    eng::SettingsStore::Reload();
    eng::SettingsStore::DeleteAll();
    eng::Time::timeScale = 1;
    // The sink holds this, so TearDown has to remove it before the fixture is destroyed.
    eng::Log::SetSink([this](eng::LogLevel l, std::string_view s) {
      std::lock_guard<std::mutex> lock(logMu_);
      lines_.push_back({l, std::string(s)});
    });
  }
  void TearDown() override {
    // Runs while the sink is still set, so lines logged during shutdown are captured too.
    eng::Engine::Shutdown();
    eng::sdk::SdkConfig::Reset();
    eng::Log::SetSink(nullptr);
  }

  std::vector<LogLine> Lines() {
    // Returning a copy lets callers walk the lines without holding the lock.
    std::lock_guard<std::mutex> lock(logMu_);
    return lines_;
  }
  int Count(const std::string& text, eng::LogLevel level) {
    auto l = Lines();
    return static_cast<int>(std::count_if(l.begin(), l.end(), [&](const LogLine& x) { return x.level == level && x.text == text; }));
  }
  bool Has(const std::string& text) {
    for (auto& l : Lines())
      if (l.text == text) return true;
    return false;
  }
  bool AnyContains(const std::string& part) {
    for (auto& l : Lines())
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }
  void ClearLog() {
    std::lock_guard<std::mutex> lock(logMu_);
    lines_.clear();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) eng::Engine::Step(kFrame);
  }

 private:
  std::mutex logMu_;
  std::vector<LogLine> lines_;
};

}  // namespace servicestest
