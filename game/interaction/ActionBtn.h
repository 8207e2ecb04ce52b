#pragma once
// The label part of a context button, and the four-step wiring every interactable uses.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/data/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

class ActionBtn : public eng::Component {
  VOSTREL_COMPONENT(ActionBtn)

  eng::Ref<eng::Text> text_Child;  // the button's label

  // Shows the translation of the term `str` (right-to-left fixed up) on the label.
  void SetChildText(const std::string& str);

  // Wires the button: show it, label it with `verb`, drop every run-time listener of its click
  // and add `action` as the only one. Called every frame an interactable is addressed.
  void Wire(const std::string& verb, std::function<void()> action);
  // Hides the button's object.
  void Hide();
  // The clickable button on the same object (nullptr when there is none).
  eng::Button* button() const;

 private:
  // The pick ray rewires a button every frame; the translation is only redone when the term or
  // the language changed, so a steady look costs no allocation.
  std::string shownTerm_;
  std::string shownText_;
  int shownLanguage_ = -2;
};
