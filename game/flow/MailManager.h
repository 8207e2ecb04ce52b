#pragma once
// The office's mail list: rows unlock up to "UnlockedMails", a click selects a row (its index
// goes to "Mails" and its mail fills the detail view), accept loads the selected row's job
// scene. One per office; the last created is `instance`.
#include <vector>

#include "game/flow/Mails.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class MailManager : public eng::Component {
  VOSTREL_COMPONENT(MailManager)

  static eng::Ref<MailManager> instance;
  // The registered mail manager; when none is alive, one found in the loaded scenes (also on a
  // hidden panel, where it has not been created yet). nullptr when there is none.
  static MailManager* Instance();

  eng::Ref<eng::GameObject> mailPanel;
  eng::Ref<eng::Text> clientHeaderText;
  eng::Ref<eng::Text> clientNameText;
  eng::Ref<eng::Text> msgTime;
  eng::Ref<eng::Text> longDesc;
  eng::Ref<eng::Image> clientSp;
  std::vector<Mails> mails;  // the rows in job order: row i plays SceneHandler.scenes[i]
  int selectedIndex = 0;     // the row selected last

  void Awake() override;
  void OnEnable() override;
  void Start() override;

  // Highlights row `index` only, stores it in "Mails" and shows its mail in the detail view.
  void SelectMail(int index);
  // Opens rows 0 up to "UnlockedMails": lock hidden, button clickable. Runs once at start.
  void UnlockLevels();
  // Loads the job scene of the mail stored in "Mails".
  void Accept();
};
