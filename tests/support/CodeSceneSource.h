#pragma once
// A scene source whose scenes are built by code, for tests on any layer (platform code only).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace testsupport {

struct CodePrepared : eng::PreparedScene {
  std::function<void(eng::Scene&)> build;
};

// Each builder creates the roots of the scene it is given.
class CodeSceneSource : public eng::SceneSource {
 public:
  std::map<std::string, std::function<void(eng::Scene&)>> scenes;

  void Add(const std::string& name, std::function<void(eng::Scene&)> build = [](eng::Scene&) {}) {
    scenes[name] = std::move(build);
  }

  std::shared_ptr<eng::PreparedScene> Prepare(const std::string& name, std::string& error) override {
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
  bool Instantiate(const eng::PreparedScene& p, eng::Scene& into, std::string&) override {
    eng::GameObject::SuspendLifecycle();
    static_cast<const CodePrepared&>(p).build(into);
    auto roots = into.GetRootGameObjects();
    if (roots.empty()) eng::GameObject::ResumeLifecycle(nullptr);
    for (eng::GameObject* r : roots) eng::GameObject::ResumeLifecycle(r);
    return true;
  }

  std::vector<std::string> SceneNames() override {
    std::vector<std::string> out;
    for (auto& [k, v] : scenes) out.push_back(k);
    return out;
  }
};

}  // namespace testsupport
