#include "game/flow/Loading_Manager.h"

#include "platform/data/Registry.h"

#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

eng::Ref<Loading_Manager> Loading_Manager::instance;

void Loading_Manager::Awake() { instance = this; }

// Deactivating the object ends the routine, so nothing would release the held load any more.
void Loading_Manager::OnDisable() {
  if (!gameObject()->activeInHierarchy()) DropPendingLoad();
}

void Loading_Manager::OnDestroy() { DropPendingLoad(); }

void Loading_Manager::DropPendingLoad() {
  // A stopped routine would never release its held load, and a held load blocks every load
  // queued behind it: take it off the queue so that it never activates.
  if (operation_ && !operation_->isDone()) eng::SceneManager::CancelLoad(operation_);
  operation_.reset();
}

void Loading_Manager::Load_Scene(std::string str) {
  StopAllRoutines();
  DropPendingLoad();
  StartRoutine(Loading(std::move(str)));
}

eng::Routine Loading_Manager::Loading(std::string str) {
  eng::Time::timeScale = 1;
  if (eng::GameObject* panel = Loading_Panel.Get()) panel->SetActive(true);
  eng::AsyncOperationPtr op = eng::SceneManager::LoadSceneAsync(str, eng::LoadSceneMode::Single);
  op->allowSceneActivation = false;
  operation_ = op;
  while (true) {
    // Done also when the scene could not be loaded: the panel goes and the current scene stays.
    if (op->isDone()) {
      if (operation_ == op) operation_.reset();
      if (eng::GameObject* panel = Loading_Panel.Get()) panel->SetActive(false);
      co_return;
    }
    co_await eng::NextFrame();
    if (op->progress() >= 0.9f) op->allowSceneActivation = true;
  }
}

REGISTER_COMPONENT(Loading_Manager)
    .field("Loading_Panel", &Loading_Manager::Loading_Panel)
    .field("scaneName", &Loading_Manager::scaneName)
    .op("Load_Scene", &Loading_Manager::Load_Scene);
