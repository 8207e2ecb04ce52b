/*
 * Turns the three dialog classes into PopupSpec values for PopupHost and passes the answers back
 * through static events. Each spec's done callback captures nothing and invokes the event of its
 * class, so the dialog object may be gone by the time a button is pressed. The event is shared by
 * the whole class: its handlers hear the answer of any dialog of that kind.
 */
#include "platform/sdk/popups/NativePopups.h"

#include <vector>

#include "platform/sdk/popups/PopupHost.h"

namespace eng::sdk {

PopupEvent NativeRateUS::onRateUSPopupComplete;
PopupEvent NativeMessage::onMessagePopupComplete;
PopupEvent NativeDialog::onDialogPopupComplete;

int PopupEvent::Add(std::function<void(MessageState)> fn) {
  int id = next_++;
  handlers_[id] = std::move(fn);
  return id;
}

void PopupEvent::Remove(int id) { handlers_.erase(id); }

void PopupEvent::Invoke(MessageState s) const {
  // Changes made by a handler take effect from the next Invoke: one removed by an earlier handler
  // still runs this time.
  auto copy = handlers_;  // a handler may unsubscribe
  for (auto& [id, fn] : copy)
    if (fn) fn(s);
}

NativeRateUS::NativeRateUS(std::string title, std::string message, std::string rate, std::string later,
                           std::string decline)
    : title_(std::move(title)), message_(std::move(message)), rate_(std::move(rate)), later_(std::move(later)),
      decline_(std::move(decline)) {}

void NativeRateUS::SetAppLink(std::string link) { link_ = std::move(link); }

void NativeRateUS::InitRateUS() {
  PopupSpec s;
  s.kind = "rate";
  s.title = title_;
  s.message = message_;
  // The link is taken here, so SetAppLink has to come before InitRateUS. The fields are copied, so
  // the same object can show its prompt again.
  s.buttons = {{rate_, MessageState::RATED, link_}, {later_, MessageState::REMIND, ""},
               {decline_, MessageState::DECLINED, ""}};
  s.done = [](MessageState st) { onRateUSPopupComplete.Invoke(st); };
  PopupHost::Show(std::move(s));
}

NativeMessage::NativeMessage(std::string title, std::string message, std::string ok) {
  PopupSpec s;
  s.kind = "message";
  s.title = std::move(title);
  s.message = std::move(message);
  s.buttons = {{std::move(ok), MessageState::OK, ""}};
  s.done = [](MessageState st) { onMessagePopupComplete.Invoke(st); };
  PopupHost::Show(std::move(s));
}

NativeDialog::NativeDialog(std::string title, std::string message, std::string yes, std::string no) {
  PopupSpec s;
  s.kind = "dialog";
  s.title = std::move(title);
  s.message = std::move(message);
  s.buttons = {{std::move(yes), MessageState::YES, ""}, {std::move(no), MessageState::NO, ""}};
  s.done = [](MessageState st) { onDialogPopupComplete.Invoke(st); };
  PopupHost::Show(std::move(s));
}

}  // namespace eng::sdk
