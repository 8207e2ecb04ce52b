#pragma once
// Shared pieces of the core tests: a fixture that resets the engine, a component that records
// its lifecycle calls, and a scene source whose scenes are built by code.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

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

// Scenes made by code: each builder creates the roots of the scene it is given.
struct CodePrepared : PreparedScene {
  std::function<void(Scene&)> build;
};

class CodeSceneSource : public SceneSource {
 public:
  std::map<std::string, std::function<void(Scene&)>> scenes;
  int prepareCount = 0;

  std::shared_ptr<PreparedScene> Prepare(const std::string& name, std::string& error) override {
    ++prepareCount;
    auto it = scenes.find(name);
    if (it == scenes.end()) {
      error = "unknown scene";
      return nullptr;
    }
    auto p = std::make_shared<CodePrepared>();
    p->name = name;
    p->build = it->second;
    return p;
  }

  // Builds the whole scene with the lifecycle held back, then wakes it root by root, the way
  // the data loader does, so that Awake sees every object of the scene already created.
  bool Instantiate(const PreparedScene& p, Scene& into, std::string& error) override {
    GameObject::SuspendLifecycle();
    static_cast<const CodePrepared&>(p).build(into);
    auto roots = into.GetRootGameObjects();
    if (roots.empty()) GameObject::ResumeLifecycle(nullptr);
    for (GameObject* r : roots) GameObject::ResumeLifecycle(r);
    return true;
  }

  std::vector<std::string> SceneNames() override {
    std::vector<std::string> out;
    for (auto& [k, v] : scenes) out.push_back(k);
    return out;
  }
};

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
