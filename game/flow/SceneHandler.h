#pragma once
// The job scenes by name, indexed like the mail list (entry i is the job of mail i).
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class SceneHandler : public eng::Component {
  VOSTREL_COMPONENT(SceneHandler)

  static eng::Ref<SceneHandler> instance;
  // The last created scene list (empty when none is alive).
  static SceneHandler* Instance() { return instance.Get(); }

  std::vector<std::string> scenes;  // job scene names; at least three

  void Awake() override;
};
