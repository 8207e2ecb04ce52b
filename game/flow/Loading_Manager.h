#pragma once
// The scene loader every change after the splash goes through: resets the time scale, covers
// the screen with the loading panel, loads the scene asynchronously with activation held back
// and releases it on the first frame the load reports 0.9, then takes the panel away.
#include <string>
#include <vector>

#include "platform/core/AsyncOperation.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

class Loading_Manager : public eng::Component {
  VOSTREL_COMPONENT(Loading_Manager)

  static eng::Ref<Loading_Manager> instance;
  // The last created loader (empty when none is alive).
  static Loading_Manager* Instance() { return instance.Get(); }

  eng::Ref<eng::GameObject> Loading_Panel;  // the full-screen cover
  std::vector<std::string> scaneName;        // kept for scene data; no operation reads it

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Stops the load being driven, if any, and starts loading scene `str` behind the panel.
  void Load_Scene(std::string str);

  // The load in progress (nullptr when none).
  const eng::AsyncOperationPtr& currentOperation() const { return operation_; }

 private:
  eng::Routine Loading(std::string str);
  void DropPendingLoad();

  eng::AsyncOperationPtr operation_;
};
