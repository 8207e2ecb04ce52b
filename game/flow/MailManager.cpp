#include "game/flow/MailManager.h"

#include "platform/data/Registry.h"

#include <algorithm>
#include <string>

#include "game/flow/Loading_Manager.h"
#include "game/flow/SceneHandler.h"
#include "platform/core/Find.h"
#include "platform/core/Log.h"
#include "platform/storage/SettingsStore.h"

eng::Ref<MailManager> MailManager::instance;

MailManager* MailManager::Instance() {
  if (!instance) {
    // Scene data may put the manager on the mail panel itself, which starts hidden: its Awake
    // has not run, yet the office must reach it to open the panel.
    if (MailManager* found = eng::FindObjectOfType<MailManager>(true)) instance = found;
  }
  return instance.Get();
}

void MailManager::Awake() { instance = this; }

void MailManager::OnEnable() {
  // With the manager on the panel, every opening of the panel starts on the first mail.
  eng::GameObject* panel = mailPanel.Get();
  if (panel && panel->activeInHierarchy()) SelectMail(0);
}

void MailManager::Start() { UnlockLevels(); }

void MailManager::SelectMail(int index) {
  if (index < 0 || index >= static_cast<int>(mails.size())) {
    // A row index the list does not have is a scene-data mistake; keep the current choice.
    eng::Log::Error("MailManager: no mail row " + std::to_string(index) + " (the list has " +
                    std::to_string(mails.size()) + ")");
    return;
  }
  for (int i = 0; i < static_cast<int>(mails.size()); ++i)
    if (eng::GameObject* h = mails[i].highlighters.Get()) h->SetActive(i == index);
  eng::SettingsStore::SetInt("Mails", index);
  selectedIndex = index;
  const MailData* m = mails[index].mailData.get();
  if (!m) {
    eng::Log::Error("MailManager: mail row " + std::to_string(index) + " has no mail data");
    return;
  }
  if (eng::Text* t = clientHeaderText.Get()) t->SetText(m->clientHeader);
  if (eng::Text* t = clientNameText.Get()) t->SetText(m->clientName);
  if (eng::Text* t = msgTime.Get()) t->SetText(m->msgTime);
  if (eng::Text* t = longDesc.Get()) t->SetText(m->longDesc);
  if (eng::Image* img = clientSp.Get()) img->SetSprite(m->sp);
}

void MailManager::UnlockLevels() {
  // Mail 0 is always open, whatever a damaged settings file says.
  const int unlocked = std::max(0, eng::SettingsStore::GetInt("UnlockedMails"));
  for (int i = 0; i < static_cast<int>(mails.size()); ++i) {
    if (i > unlocked) continue;  // rows above stay as the scene set them: locked
    if (eng::GameObject* lock = mails[i].locks.Get()) lock->SetActive(false);
    if (eng::Button* b = mails[i].lvlBtn.Get()) b->SetInteractable(true);
  }
}

void MailManager::Accept() {
  const int index = eng::SettingsStore::GetInt("Mails");
  SceneHandler* handler = SceneHandler::Instance();
  Loading_Manager* loader = Loading_Manager::Instance();
  if (!handler || !loader) {
    eng::Log::Error(std::string("MailManager: cannot accept: no ") + (handler ? "loader" : "scene list"));
    return;
  }
  if (index < 0 || index >= static_cast<int>(handler->scenes.size())) {
    eng::Log::Error("MailManager: mail " + std::to_string(index) + " has no job scene (the scene list has " +
                    std::to_string(handler->scenes.size()) + ")");
    return;
  }
  loader->Load_Scene(handler->scenes[index]);
}

REGISTER_COMPONENT(MailManager)
    .field("mailPanel", &MailManager::mailPanel)
    .field("clientHeaderText", &MailManager::clientHeaderText)
    .field("clientNameText", &MailManager::clientNameText)
    .field("msgTime", &MailManager::msgTime)
    .field("longDesc", &MailManager::longDesc)
    .field("clientSp", &MailManager::clientSp)
    .field("mails", &MailManager::mails)
    .field("selectedIndex", &MailManager::selectedIndex)
    .op("SelectMail", &MailManager::SelectMail)
    .op("UnlockLevels", &MailManager::UnlockLevels)
    .op("Accept", &MailManager::Accept);
