#pragma once
// The label part of a context button, and the wiring every interactable uses.
//
// An interactable wires a context button in one line; the button keeps only a weak handle to
// it, so a click after the object is gone does nothing:
//
//   ActionBtn::WireIn(ActionBtn::Slot::Item, "PICK", this, &Trash_Item::PerformAction);
//   ActionBtn::WireIn(ActionBtn::Slot::Trashbin, "DROP", this, [](Garbage_Item& g) { g.DROP(); });
//   ActionBtn::HideIn(ActionBtn::Slot::Item);
//
// The verb is a localisation term. Slot::Item is the level's item button (E on a keyboard),
// Slot::Trashbin the dustbin / drop button (Q).
#include <functional>
#include <string>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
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
  // The same, calling `call(*target)` (a member function or a callable taking T&) while the
  // target lives.
  template <class T, class F>
  void WireTo(const std::string& verb, T* target, F call) {
    eng::Ref<T> self(target);
    Wire(verb, [self, call] {
      if (T* t = self.Get()) std::invoke(call, *t);
    });
  }

  enum class Slot { Item, Trashbin };
  // The current level's button in that slot (nullptr outside a level).
  static ActionBtn* In(Slot slot);
  // One line for an interactable: wires the level's button in `slot`, if there is one.
  template <class T, class F>
  static void WireIn(Slot slot, const std::string& verb, T* target, F call) {
    if (ActionBtn* b = In(slot)) b->WireTo(verb, target, std::move(call));
  }
  // Hides the level's button in `slot`; `unwire` also drops its click listeners.
  static void HideIn(Slot slot, bool unwire = false);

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
