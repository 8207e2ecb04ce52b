// The level UI's navigation: controls fader, pause and resume, replay, home, the fixed scene
// button, rate, next job, skip and the reward effect. Declared in UIManager.h.
#include <exception>
#include "platform/data/Prefab.h"
#include "platform/data/Registry.h"
#include <string>

#include "game/flow/FacadeCalls.h"
#include "game/flow/FloatingText.h"
#include "game/flow/GameManager.h"
#include "game/flow/LinkConfig.h"
#include "game/flow/Loading_Manager.h"
#include "game/flow/SceneHandler.h"
#include "game/flow/UIManager.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/storage/SettingsStore.h"
#include "platform/tween/Tween.h"

namespace {

void LoadThroughLoader(const std::string& scene) {
  if (Loading_Manager* l = Loading_Manager::Instance()) l->Load_Scene(scene);
  else eng::Log::Error("UIManager: no loader to open \"" + scene + "\"");
}

}  // namespace

void UIManager::ControlFader(bool status) {
  eng::CanvasGroup* group = controls.Get();
  if (!group) {
    eng::Log::Error("UIManager: no controls group to fade");
    return;
  }
  // Touches follow the request at once, also while the fade is still under way.
  group->interactable = status;
  // A new fade replaces one still running, so the last request wins.
  eng::Tween::Kill(group);
  eng::Ref<eng::CanvasGroup> g = group;
  eng::Tween::To(
      group, [g] { return g ? g->alpha : 0.0f; }, [g](float v) { if (g) g->alpha = v; },
      status ? 1.0f : 0.0f, 0.25f)
      .SetEase(eng::Ease::Linear);
}

void UIManager::Pause() {
  if (eng::GameObject* p = pausePanel.Get()) p->SetActive(true);
  if (GameManager* gm = GameManager::Instance()) gm->ShowAds();
  else eng::Log::Error("UIManager: no game manager to ask for an ad");
}

void UIManager::Resume() {
  if (eng::GameObject* p = pausePanel.Get()) p->SetActive(false);
}

void UIManager::Replay() {
  eng::Scene* s = eng::SceneManager::GetActiveScene();
  if (!s) {
    eng::Log::Error("UIManager: no active scene to replay");
    return;
  }
  LoadThroughLoader(s->name());
}

void UIManager::LoadScene() { LoadThroughLoader("House_1"); }

void UIManager::Home() { LoadThroughLoader("MainMenu"); }

void UIManager::RateUs() {
  try {
    FacadeCalls::ShowRating();
  } catch (const std::exception& e) {
    // Without the ads layer the page still opens: it is only a store link.
    FacadeCalls::LogFailure("RateUs (the store page opens directly)", &e);
    LinkConfig::OpenStorePage();
  } catch (...) {
    FacadeCalls::LogFailure("RateUs (the store page opens directly)", nullptr);
    LinkConfig::OpenStorePage();
  }
}

void UIManager::Next() {
  int mails = eng::SettingsStore::GetInt("Mails");
  if (mails < 0) {
    // The key is outside data (a damaged or edited settings file): start from the first job.
    eng::Log::Error("UIManager: \"Mails\" holds " + std::to_string(mails) +
                    ", which is no job; going on from the first");
    mails = 0;
  }
  if (mails < 2) {
    mails += 1;
    eng::SettingsStore::SetInt("Mails", mails);
    eng::Log::Info("In " + std::to_string(mails));
  } else {
    // Past the third job the game goes back to one of the first two, never the third.
    mails = eng::Random::Range(0, 2);
    eng::SettingsStore::SetInt("Mails", mails);
  }
  SceneHandler* handler = SceneHandler::Instance();
  if (!handler) {
    eng::Log::Error("UIManager: no scene list for the next job");
    return;
  }
  if (mails < 0 || mails >= static_cast<int>(handler->scenes.size())) {
    eng::Log::Error("UIManager: job " + std::to_string(mails) + " is not in the scene list (" +
                    std::to_string(handler->scenes.size()) + " entries)");
    return;
  }
  LoadThroughLoader(handler->scenes[mails]);
}

void UIManager::SkipLevel() {
  UnlockLevel();
  GameManager* gm = GameManager::Instance();
  if (!gm) {
    eng::Log::Error("UIManager: no game manager for the skip event and ad");
    return;
  }
  gm->Analytics("Level" + std::to_string(eng::SettingsStore::GetInt("Mails")) + "Skiped");
  // The level is already unlocked: what the ad does changes nothing.
  gm->ShowRewardedAds();
}

void UIManager::Generate_Effect(eng::Transform* t) {
  if (!textFloat || !t) return;
  eng::GameObject* copy = eng::Instantiate(textFloat, t->position(), eng::Quaternion::identity());
  if (!copy) return;
  eng::GameObject::Destroy(copy, 5.0f);
  if (FloatingText* ft = copy->GetComponentInChildren<FloatingText>())
    ft->SetText("+" + std::to_string(eng::Random::Range(5, 100)));
}

// A second block for the same class: the registry merges it with the one in UIManager.cpp.
REGISTER_COMPONENT(UIManager)
    .op("ControlFader", &UIManager::ControlFader)
    .op("Pause", &UIManager::Pause)
    .op("Resume", &UIManager::Resume)
    .op("Replay", &UIManager::Replay)
    .op("LoadScene", &UIManager::LoadScene)
    .op("Home", &UIManager::Home)
    .op("RateUs", &UIManager::RateUs)
    .op("Next", &UIManager::Next)
    .op("SkipLevel", &UIManager::SkipLevel)
    .op("Generate_Effect", &UIManager::Generate_Effect);
