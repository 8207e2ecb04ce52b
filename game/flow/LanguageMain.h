#pragma once
// The language panel: its rows, in the order whose indices the save file stores. When it starts
// it highlights the row of the saved language index.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

class CurrentLanguage;

class LanguageMain : public eng::Component {
  VOSTREL_COMPONENT(LanguageMain)

  static constexpr eng::Color kSelectedColor{0, 1, 0, 1};
  static constexpr eng::Color kNormalColor{1, 1, 1, 1};

  static eng::Ref<LanguageMain> instance;
  // The last created language panel (empty when none is alive).
  static LanguageMain* Instance() { return instance.Get(); }

  std::vector<eng::Ref<CurrentLanguage>> languages;  // the rows

  void Awake() override;
  void Start() override;

  // Hides every row's highlight and turns every row's text white.
  void DeactivateHighlighters();
};
