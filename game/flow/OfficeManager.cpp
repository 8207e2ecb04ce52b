/*
 * Start unlocks the mail levels, then hands the entry to a coroutine that turns the fader on,
 * waits, places the player and switches the cut-scene object on. The other methods are registered
 * as operations and pass their work to the UI, mail or loading manager. Those managers are looked
 * up at the moment of use, and an absent one is logged instead of dereferenced.
 */
#include "game/flow/OfficeManager.h"

#include "platform/data/Registry.h"

#include "game/flow/GameManager.h"
#include "game/flow/Loading_Manager.h"
#include "game/flow/MailManager.h"
#include "game/flow/UIManager.h"
#include "platform/core/Log.h"

void OfficeManager::Start() {
  // The mail rows carry their locks from the first frame, not only once the panel has opened:
  // the desk's monitor shows them too.
  if (MailManager* mm = MailManager::Instance()) mm->UnlockLevels();
  StartRoutine(EnterOffice());
}

eng::Routine OfficeManager::EnterOffice() {
  if (eng::GameObject* f = fader.Get()) f->SetActive(true);
  // The fader object is on for a quarter second before the player moves. The player and pose are
  // looked up only after the wait, so no raw pointer is held across it.
  co_await eng::WaitForSeconds(0.25f);
  GameManager* gm = GameManager::Instance();
  eng::Transform* player = gm ? gm->player.Get() : nullptr;
  eng::Transform* pose = playerPos.Get();
  if (player && pose) {
    player->SetLocalPosition(pose->position());
    player->SetLocalRotation(pose->rotation());
  } else {
    eng::Log::Error(player ? "OfficeManager: no playerPos" : "OfficeManager: no player to place");
  }
  // Runs even when the player could not be placed: the error above does not stop the cut-scene.
  if (eng::GameObject* t = timelineActivation.Get()) t->SetActive(true);
}

void OfficeManager::DoFade(bool status) {
  if (UIManager* ui = UIManager::Instance()) ui->ControlFader(status);
  else eng::Log::Error("OfficeManager: no level UI to fade");
}

void OfficeManager::MailPanelActivation() {
  MailManager* mm = MailManager::Instance();
  eng::GameObject* panel = mm ? mm->mailPanel.Get() : nullptr;
  if (!panel) {
    eng::Log::Error(mm ? "OfficeManager: the mail manager has no panel" : "OfficeManager: no mail manager");
    return;
  }
  panel->SetActive(true);
}

void OfficeManager::LoadScene() {
  if (Loading_Manager* l = Loading_Manager::Instance()) l->Load_Scene("House_1");
  else eng::Log::Error("OfficeManager: no loader to open \"House_1\"");
}

REGISTER_COMPONENT(OfficeManager)
    .field("playerPos", &OfficeManager::playerPos)
    .field("fader", &OfficeManager::fader)
    .field("timelineActivation", &OfficeManager::timelineActivation)
    .op("DoFade", &OfficeManager::DoFade)
    .op("MailPanelActivation", &OfficeManager::MailPanelActivation)
    .op("LoadScene", &OfficeManager::LoadScene);
