#pragma once
// Shared pieces of the core tests: a fixture that resets the engine, a component that records
// its lifecycle calls, and the scene source whose scenes are built by code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "support/CodeSceneSource.h"

namespace coretest {

using namespace eng;

inline std::vector<std::string>& Calls() {
  static std::vector<std::string> v;
  return v;
}

// Records every hook as "<label>.<Hook>".
struct Probe : Component {
  std::string label;
  explicit Probe(std::string l = "p") : label(std::move(l)) {}
  void Awake() override { Calls().push_back(label + ".Awake"); }
  void OnEnable() override { Calls().push_back(label + ".OnEnable"); }
  void Start() override { Calls().push_back(label + ".Start"); }
  void Update() override { Calls().push_back(label + ".Update"); }
  void OnDisable() override { Calls().push_back(label + ".OnDisable"); }
  void OnDestroy() override { Calls().push_back(label + ".OnDestroy"); }
};

inline int CountOf(const std::string& call) {
  int n = 0;
  for (auto& c : Calls()) n += c == call;
  return n;
}

using testsupport::CodeSceneSource;

constexpr double kFrame = 1.0 / 60;

inline void Frames(int n, double dt = kFrame) {
  for (int i = 0; i < n; ++i) Engine::Step(dt);
}

struct CoreFixture : ::testing::Test {
  CodeSceneSource source;
  void SetUp() override {
    Engine::Shutdown();
    Calls().clear();
    SceneManager::SetSource(&source);
    SceneManager::CreateEmptyScene("Test");
  }
  void TearDown() override {
    Engine::Shutdown();
    SceneManager::SetSource(nullptr);
    Component::SetOpInvoker(nullptr);
  }
};

}  // namespace coretest
