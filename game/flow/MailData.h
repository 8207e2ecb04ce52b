#pragma once
// One client mail as a data asset ("type": "MailData"): what the mail list and its detail view
// show. Texts are shown as stored, never translated.
#include <memory>
#include <string>

#include "platform/data/Asset.h"
#include "platform/render/Sprite.h"

class MailData : public eng::Asset {
  VOSTREL_ASSET(MailData)

  std::string clientHeader;  // the subject line
  std::string clientName;    // the sender
  std::string msgTime;       // the time shown on the mail
  std::string shortDesc;     // kept for scene data; nothing reads it
  std::string longDesc;      // the mail body
  std::shared_ptr<eng::Sprite> sp;  // the client's picture
};
