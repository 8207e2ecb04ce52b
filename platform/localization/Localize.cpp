#include "platform/localization/Localize.h"

#include "platform/data/Registry.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/localization/Localization.h"

namespace eng {

Text* Localize::Target() {
  if (!target) target = GetComponent<Text>();
  return target.Get();
}

void Localize::Awake() {
  // An unset term means the Text was authored with its key as its string.
  if (term.empty())
    if (Text* t = Target()) term = t->text();
}

void Localize::OnEnable() {
  // Listening only while enabled: a hidden panel catches up here instead.
  if (!listener_) {
    Ref<Localize> self(this);
    listener_ = Localization::Main().OnLanguageChanged.AddListener([self] {
      if (Localize* l = self.Get()) l->OnLocalize();
    });
  }
  OnLocalize();
}

void Localize::OnDisable() {
  if (listener_) Localization::Main().OnLanguageChanged.RemoveListener(listener_);
  listener_ = 0;
}

void Localize::SetTerm(std::string t) {
  term = std::move(t);
  OnLocalize();
}

void Localize::OnLocalize() {
  if (term.empty()) return;
  Text* t = Target();
  if (!t) {
    Log::Warning("Localize on " + (gameObject() ? gameObject()->name : std::string("?")) +
                 ": no Text to show \"" + term + "\"");
    return;
  }
  t->SetText(Localization::Main().Translate(term));
}

REGISTER_COMPONENT(Localize)
    .field("term", &Localize::term)
    .field("target", &Localize::target)
    .op("SetTerm", &Localize::SetTerm)
    .op("OnLocalize", &Localize::OnLocalize);

}  // namespace eng
