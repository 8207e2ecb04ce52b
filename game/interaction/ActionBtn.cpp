/*
 * Labels and wires the level's context buttons. Wiring shows the button, sets its verb and swaps
 * its click listener; the slot helpers look the button up through the current UIManager and do
 * nothing when there is none.
 */
#include "game/interaction/ActionBtn.h"

#include "platform/data/Registry.h"

#include "game/flow/UIManager.h"
#include "platform/core/GameObject.h"
#include "platform/localization/Localization.h"

void ActionBtn::SetChildText(const std::string& str) {
  eng::Text* label = text_Child.Get();
  if (!label) return;
  auto& loc = eng::Localization::Main();
  int lang = loc.currentIndex();
  // Comparing the label's own text as well catches a change made from elsewhere, which the
  // remembered term and language would miss.
  if (lang == shownLanguage_ && str == shownTerm_ && label->text() == shownText_) return;
  label->SetText(loc.Translate(str));
  shownTerm_ = str;
  // Read back from the label, so the comparison above uses what it really holds.
  shownText_ = label->text();
  shownLanguage_ = lang;
}

void ActionBtn::Wire(const std::string& verb, std::function<void()> action) {
  gameObject()->SetActive(true);
  SetChildText(verb);
  if (eng::Button* b = button()) {
    // Wiring runs every frame, so without this clearing the listeners would pile up and one click
    // would run them all.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(std::move(action));
  }
}

ActionBtn* ActionBtn::In(Slot slot) {
  UIManager* ui = UIManager::Instance();
  if (!ui) return nullptr;
  return slot == Slot::Item ? ui->itemPickDropBtn.Get() : ui->trashbinPickAndDropBtn.Get();
}

void ActionBtn::HideIn(Slot slot, bool unwire) {
  ActionBtn* b = In(slot);
  if (!b) return;
  if (unwire)
    if (eng::Button* button = b->button()) button->onClick.RemoveAllListeners();
  b->Hide();
}

void ActionBtn::Hide() { gameObject()->SetActive(false); }

eng::Button* ActionBtn::button() const { return GetComponent<eng::Button>(); }

REGISTER_COMPONENT(ActionBtn)
    .field("text_Child", &ActionBtn::text_Child)
    .op("SetChildText", [](ActionBtn& self, std::string s) { self.SetChildText(s); });
