#include "game/interaction/Hint.h"

#include "platform/data/Registry.h"

#include <algorithm>

#include "platform/tween/Tween.h"

eng::Ref<Hint> Hint::instance;

void Hint::Hint_Activation() { Show(hints); }

void Hint::Random_Hud_Activation() {
  if (hints_Data.empty()) return;
  Show(hints_Data.front().hints);
}

void Hint::Show(const std::vector<eng::Ref<eng::GameObject>>& markers) {
  // The button is not pressable while a showing runs, but scene data and keys may call the
  // operations directly; a second showing would let the first one's end free the button early.
  if (showing_) return;
  showing_ = true;
  shown_ = markers;  // the end hides what was shown, even if the groups change meanwhile
  if (eng::Button* b = hintBtn.Get()) b->SetInteractable(false);
  for (auto& m : shown_)
    if (eng::GameObject* go = m.Get()) go->SetActive(true);
  if (eng::Image* f = hintFiller.Get()) f->SetFillAmount(0);
  eng::Ref<Hint> self(this);
  eng::Tween::Float(this, 0, 1, kShowSeconds,
                    [self](float v) {
                      if (Hint* h = self.Get())
                        if (eng::Image* f = h->hintFiller.Get()) f->SetFillAmount(v);
                    })
      .SetEase(eng::Ease::Linear)
      .OnComplete([self] {
        Hint* h = self.Get();
        if (!h) return;
        if (eng::Button* b = h->hintBtn.Get()) b->SetInteractable(true);
        for (auto& m : h->shown_)
          if (eng::GameObject* go = m.Get()) go->SetActive(false);
        h->shown_.clear();
        h->showing_ = false;
      });
}

void Hint::Remove_Placed_Items_HUD(eng::GameObject* hud, TaskMainEnum enum_Main) {
  auto group = std::find_if(hints_Data.begin(), hints_Data.end(),
                            [&](const Hints_Data& g) { return g.taskMainEnum == enum_Main; });
  if (group == hints_Data.end()) return;
  auto& list = group->hints;
  auto it = std::find_if(list.begin(), list.end(), [&](const eng::Ref<eng::GameObject>& r) { return r.Get() == hud; });
  if (it != list.end()) list.erase(it);
  if (list.empty()) hints_Data.erase(group);
}

REGISTER_COMPONENT(Hint)
    .field("hints", &Hint::hints)
    .field("hintBtn", &Hint::hintBtn)
    .field("hintFiller", &Hint::hintFiller)
    .field("hints_Data", &Hint::hints_Data)
    .op("Hint_Activation", &Hint::Hint_Activation)
    .op("Random_Hud_Activation", &Hint::Random_Hud_Activation)
    .op("Remove_Placed_Items_HUD", &Hint::Remove_Placed_Items_HUD);
