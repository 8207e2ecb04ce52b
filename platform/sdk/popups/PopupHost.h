#pragma once
// Draws the native dialogs of the popups stand-in with our UI: the "NativePopup" template
// copied into the persistent scene, modal over whatever scene is shown (a dimmed blocker takes
// every touch). One dialog at a time; a dialog asked for while another is up waits its turn.
// Pressing a button closes the dialog, opens its link if it has one, then reports its state.
#include <functional>
#include <string>
#include <vector>

#include "platform/sdk/popups/MessageState.h"

namespace eng::sdk {

struct PopupButton {
  std::string label;   // "" = no such button
  MessageState state;  // reported when pressed
  std::string link;    // opened when pressed ("" = none)
};

struct PopupSpec {
  std::string kind;  // "rate", "message" or "dialog"
  std::string title;
  std::string message;
  std::vector<PopupButton> buttons;  // at most three, left to right
  std::function<void(MessageState)> done;
};

class PopupHost {
 public:
  static constexpr const char* kTemplate = "NativePopup";

  // Shows `spec` now, or after the dialogs before it.
  static void Show(PopupSpec spec);
  // The dialog on screen (nullptr when none).
  static const PopupSpec* Current();
  // Dialogs waiting behind the current one.
  static size_t Waiting();
  // Presses the shown button labelled `label`; false when no dialog shows one.
  static bool Press(const std::string& label);
  // Closes everything without reports (tests, engine shutdown).
  static void Reset();
};

}  // namespace eng::sdk
