#pragma once
// The native popups package's stand-in, by role: the rate prompt, the one-button message and
// the yes/no dialog, each with a completion event. Dialogs are drawn by PopupHost.
#include <functional>
#include <map>
#include <string>

#include "platform/sdk/popups/MessageState.h"

namespace eng::sdk {

// A completion event: handlers added with Add run in the order added, on the main thread.
class PopupEvent {
 public:
  int Add(std::function<void(MessageState)> fn);
  void Remove(int id);
  void Invoke(MessageState s) const;
  size_t count() const { return handlers_.size(); }
  void Clear() { handlers_.clear(); }

 private:
  int next_ = 1;
  std::map<int, std::function<void(MessageState)>> handlers_;
};

// The rate prompt: rate, remind-later and decline buttons (an empty label: no button).
class NativeRateUS {
 public:
  static PopupEvent onRateUSPopupComplete;

  NativeRateUS(std::string title, std::string message, std::string rate, std::string later,
               std::string decline);
  // The store link the rate button opens.
  void SetAppLink(std::string link);
  // Shows the prompt.
  void InitRateUS();

 private:
  std::string title_, message_, rate_, later_, decline_, link_;
};

// A message with one button; shown at once.
class NativeMessage {
 public:
  static PopupEvent onMessagePopupComplete;
  NativeMessage(std::string title, std::string message, std::string ok = "Ok");
};

// A yes/no question; shown at once.
class NativeDialog {
 public:
  static PopupEvent onDialogPopupComplete;
  NativeDialog(std::string title, std::string message, std::string yes = "Yes", std::string no = "No");
};

}  // namespace eng::sdk
