#include "game/flow/UIManager.h"
#include "platform/data/Prefab.h"

#include "platform/data/Registry.h"

#include <limits>

#include "game/interaction/ActionBtn.h"
#include "game/interaction/TaskUIData.h"
#include "platform/localization/Localization.h"
#include "platform/storage/SettingsStore.h"
#include "platform/tween/Tween.h"

eng::Ref<UIManager> UIManager::instance;

void UIManager::Awake() { instance = this; }

// [SECTION] level context

void UIManager::ShowPrompt(std::string infoStr) {
  eng::Transform* panel = infoPanel.Get();
  if (!panel) return;
  // A prompt runs 3.5 s in all (unfold, stay, fold); requests meanwhile are dropped.
  if (eng::Tween::IsTweening(panel)) return;
  panel->gameObject()->SetActive(true);
  panel->SetLocalScale({1, 0, 1});
  eng::Ref<eng::Transform> p = panel;
  eng::Tween::Scale(panel, {1, 1, 1}, 0.25f).From(eng::Vector3{1, 0, 1}).OnComplete([p] {
    if (!p) return;
    eng::Tween::Scale(p.Get(), {0, 0, 0}, 0.25f).SetDelay(3.0f).OnComplete([p] {
      if (p) p->gameObject()->SetActive(false);
    });
  });
  if (eng::Text* t = infoText.Get()) t->SetText(eng::Localization::Main().Translate(infoStr));
}

void UIManager::UnlockLevel() {
  if (eng::GameObject* panel = completePanel.Get()) panel->SetActive(true);
  // Replaying an older mail unlocks nothing; a second call finds the keys apart already.
  int mails = eng::SettingsStore::GetInt("Mails");
  int unlocked = eng::SettingsStore::GetInt("UnlockedMails");
  // At the top of the range there is nothing left to unlock; raising it would wrap around and
  // lock every mail again.
  if (mails == unlocked && unlocked < std::numeric_limits<int>::max())
    eng::SettingsStore::SetInt("UnlockedMails", unlocked + 1);
}

REGISTER_COMPONENT(UIManager)
    .field("pausePanel", &UIManager::pausePanel)
    .field("completePanel", &UIManager::completePanel)
    .field("failedPanel", &UIManager::failedPanel)
    .field("trashbinPickAndDropBtn", &UIManager::trashbinPickAndDropBtn)
    .field("itemPickDropBtn", &UIManager::itemPickDropBtn)
    .field("controls", &UIManager::controls)
    .field("taskMainPanel", &UIManager::taskMainPanel)
    .field("taskUIList", &UIManager::taskUIList)
    .field("infoPanel", &UIManager::infoPanel)
    .field("infoText", &UIManager::infoText)
    .field("textFloat", &UIManager::textFloat)
    .op("ShowPrompt", &UIManager::ShowPrompt)
    .op("UnlockLevel", &UIManager::UnlockLevel);
