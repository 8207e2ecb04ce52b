#pragma once
// One row of the mail list: its mail, its selection highlight, its lock overlay and its button
// (whose click, bound in scene data, selects the row).
#include <memory>

#include "game/flow/MailData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"

struct Mails {
  std::shared_ptr<MailData> mailData;
  eng::Ref<eng::GameObject> highlighters;
  eng::Ref<eng::GameObject> locks;
  eng::Ref<eng::Button> lvlBtn;  // made clickable when the row unlocks
};
