#pragma once
// Shared pieces of the menu, mail and level-navigation tests: a fresh engine per test (its own
// data folder, English, seed 1), a stand-in ads facade and analytics that record what they are
// asked, the log lines, and a scene source whose scenes are built by code.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/FacadeCalls.h"
#include "game/flow/Loading_Manager.h"
#include "game/flow/SceneHandler.h"
#include "game/support/GameTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/device/OpenLink.h"
#include "support/CodeSceneSource.h"

namespace menutest {

using namespace eng;

// What the stand-in facade and analytics were asked; with `fail`, each call throws instead.
struct Facade {
  int interstitials = 0;
  float lastTime = 0;
  bool lastConsiderTime = false;
  int rewarded = 0;
  int ratings = 0;
  int moreGames = 0;
  std::vector<std::string> events;
  bool fail = false;

  void Install() {
    FacadeCalls::Backend b;
    b.showAdsWithADLoading = [this](float t, bool c) {
      if (fail) throw std::runtime_error("facade down");
      ++interstitials;
      lastTime = t;
      lastConsiderTime = c;
    };
    b.showRewardedAds = [this] {
      if (fail) throw 42;  // not even an exception class: the pass-throughs catch it too
      ++rewarded;
    };
    b.showRating = [this] {
      if (fail) throw std::runtime_error("facade down");
      ++ratings;
    };
    b.moreGames = [this] {
      if (fail) throw std::runtime_error("facade down");
      ++moreGames;
    };
    b.logScreen = [this](const std::string& s) {
      if (fail) throw std::runtime_error("analytics down");
      events.push_back(s);
    };
    FacadeCalls::SetBackend(std::move(b));
  }
};

using testsupport::CodeSceneSource;

// A fresh launch with the stand-in facade installed (fail it with `facade.fail`, or remove it
// with FacadeCalls::SetBackend({})).
class MenuTest : public ::testing::Test {
 protected:
  Facade facade;
  std::unique_ptr<gametest::LogCapture> log;

  void SetUp() override {
    gametest::FreshEngine(::testing::UnitTest::GetInstance()->current_test_info()->name());
    Engine::headless = true;
    OpenLink::ClearOpened();
    facade.Install();
    log = std::make_unique<gametest::LogCapture>();
  }
  void TearDown() override {
    log.reset();
    Engine::Shutdown();
    FacadeCalls::SetBackend({});
  }
  bool Logged(const std::string& part) const { return log->Has(part); }
};

// A test on scenes built by code, with a persistent loader and job list.
class CodeScenesTest : public MenuTest {
 protected:
  CodeSceneSource source;
  SceneSource* previous = nullptr;
  std::vector<std::string> loaded;

  void SetUp() override {
    MenuTest::SetUp();
    previous = SceneManager::Source();
    SceneManager::SetSource(&source);
    SceneManager::AddSceneLoaded([this](Scene* s, LoadSceneMode) { loaded.push_back(s->name()); });
    SceneManager::CreateEmptyScene("Level");
  }
  void TearDown() override {
    MenuTest::TearDown();
    SceneManager::SetSource(previous);
  }

  // The persistent loader and the job list `scenes`.
  void MakeFlow(std::vector<std::string> scenes) {
    GameObject* root = GameObject::Create("Flow");
    root->AddComponent<Loading_Manager>();
    root->AddComponent<SceneHandler>()->scenes = std::move(scenes);
    GameObject::DontDestroyOnLoad(root);
  }

  // Runs frames until the loader has nothing left to do (and at least one).
  void Settle(int maxFrames = 60) {
    for (int i = 0; i < maxFrames; ++i) {
      gametest::Frames(1);
      Loading_Manager* l = Loading_Manager::Instance();
      if (!l || !l->currentOperation()) break;
    }
  }

  std::string Active() const {
    Scene* s = SceneManager::GetActiveScene();
    return s ? s->name() : "";
  }
};

}  // namespace menutest
