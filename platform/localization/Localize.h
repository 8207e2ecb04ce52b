#pragma once
// Shows the translation of a term on a UI Text, and shows it again whenever the current
// language changes. Scene data sets `term` (or leaves it empty to use the Text's own string as
// the term) and, optionally, `target` (the Text on the same object otherwise).
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Component.h"
#include "platform/ui/Text.h"

namespace eng {

class Localize : public Component {
  VOSTREL_COMPONENT(Localize)

  std::string term;    // the term key
  Ref<Text> target;    // the Text to fill; empty: the one on this object

  // Changes the term and shows its translation now.
  void SetTerm(std::string t);
  // Shows the translation of `term` in the current language now.
  void OnLocalize();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Text* Target();
  int listener_ = 0;
};

}  // namespace eng
