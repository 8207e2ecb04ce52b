#pragma once
// A world for the ad sandbox and its stand-ins: one empty scene, options chosen per test, and
// frames stepped at 60 Hz (real time advances with them, as in headless runs).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/sdk/MainThread.h"
#include "platform/sdk/adsandbox/AdSandbox.h"
#include "platform/sdk/levelplay/IronSource.h"
#include "platform/sdk/max/MaxSdk.h"
#include "support/CodeSceneSource.h"

namespace sdktest {

using namespace eng;
using namespace eng::sdk;

constexpr double kFrame = 1.0 / 60;

inline void Frames(int n) {
  for (int i = 0; i < n; ++i) Engine::Step(kFrame);
}
inline void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }

// Options where nothing happens by chance unless a test asks for it.
inline SandboxOptions Certain() {
  SandboxOptions o = DefaultSandboxOptions();
  for (NetworkOptions* n : {&o.max, &o.levelplay}) {
    n->initLatency = 0.2;
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner}) {
      FormatOptions& fo = n->Of(f);
      fo.fill = 1;
      fo.loadFailure = 0;
      fo.displayFailure = 0;
      fo.loadLatencyMin = 0.5;
      fo.loadLatencyMax = 0.5;
    }
    n->rewardBeforeClose = 1;
    n->rewardAfterClose = 0;
    n->duplicateReward = 0;
    n->missingEvent = 0;
  }
  return o;
}

struct SandboxFixture : ::testing::Test {
  testsupport::CodeSceneSource source;
  std::thread::id mainThread = std::this_thread::get_id();
  void SetUp() override {
    Engine::Shutdown();
    Engine::headless = true;
    MaxSdk::ResetForTests();
    IronSource::ResetForTests();
    AdSandbox::Install();
    SceneManager::SetSource(&source);
    SceneManager::CreateEmptyScene("Test");
    Use(Certain());
  }
  void TearDown() override {
    Engine::Shutdown();
    MaxSdk::ResetForTests();
    IronSource::ResetForTests();
    SceneManager::SetSource(nullptr);
  }
  void Use(const SandboxOptions& o) { AdSandbox::Get().Configure(o); }
  // Initialises MAX and lets the completion arrive.
  void StartMax() {
    MaxSdk::SetSdkKey("test-key");
    MaxSdk::InitializeSdk();
    Seconds(0.3);
  }
};

}  // namespace sdktest
