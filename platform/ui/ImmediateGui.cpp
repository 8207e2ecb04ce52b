/*
 * Turns per-frame label and button calls into scene objects that are kept between passes. Begin
 * rewinds a cursor and clears the used flags; Label and Button both go through Next, which takes
 * the widget at the cursor or builds one there, and End deactivates the ones left unclaimed.
 * Widgets are matched by call order and kind, so an unchanged sequence of calls reuses the same
 * objects. A click only sets a flag on its widget, which the next Button call at that position
 * reports.
 */
#include "platform/ui/ImmediateGui.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace eng {

GameObject* ImmediateGui::Root() {
  if (GameObject* r = root_.Get()) return r;
  // The widgets were children of the root that is gone, so their entries go with it.
  widgets_.clear();
  GameObject* root = GameObject::CreateWith<RectTransform>("ImmediateGui");
  Canvas* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = 30000;  // developer panels draw over the game's own UI
  root_ = root;
  return root;
}

void ImmediateGui::Begin(Object*) {
  Root();
  cursor_ = 0;
  for (Widget& w : widgets_) w.used = false;
}

// The returned reference holds only until the next call, which may grow the vector and move its
// elements.
ImmediateGui::Widget& ImmediateGui::Next(bool button, PixelRect r, const std::string& text) {
  GameObject* root = Root();
  // A slot is rebuilt when it is new, of the other kind, or its object is gone; a changed text or
  // rectangle only updates it further down.
  if (cursor_ >= widgets_.size() || widgets_[cursor_].button != button || !widgets_[cursor_].object) {
    Widget w;
    w.button = button;
    GameObject* go = GameObject::CreateWith<RectTransform>(button ? "GuiButton" : "GuiLabel");
    go->transform()->SetParent(root->transform(), false);
    auto* rt = static_cast<RectTransform*>(go->transform());
    // Anchored to the top-left corner, y down, the way immediate-mode panels count.
    rt->SetAnchorMin({0, 1});
    rt->SetAnchorMax({0, 1});
    rt->SetPivot({0, 1});
    if (button) {
      Image* bg = go->AddComponent<Image>();
      bg->color = Color(0.16f, 0.18f, 0.22f, 0.92f);
      eng::Button* b = go->AddComponent<eng::Button>();
      // The listener keeps an index, not a pointer, because push_back can move the widgets; its
      // bounds check covers a list that has been cleared.
      size_t index = cursor_;
      b->onClick.AddListener([this, index] {
        if (index < widgets_.size()) widgets_[index].clicked = true;
      });
      GameObject* label = GameObject::CreateWith<RectTransform>("Label");
      label->transform()->SetParent(go->transform(), false);
      auto* lrt = static_cast<RectTransform*>(label->transform());
      lrt->SetAnchorMin({0, 0});
      lrt->SetAnchorMax({1, 1});
      lrt->SetSizeDelta({0, 0});
      Text* t = label->AddComponent<Text>();
      t->alignment = TextAnchor::MiddleCenter;
      t->fontSize = 14;
      t->raycastTarget = false;
    } else {
      Text* t = go->AddComponent<Text>();
      t->alignment = TextAnchor::MiddleLeft;
      t->fontSize = 16;
      t->raycastTarget = false;
    }
    w.object = go;
    if (cursor_ < widgets_.size()) {
      if (GameObject* old = widgets_[cursor_].object.Get()) GameObject::Destroy(old);
      widgets_[cursor_] = std::move(w);
    } else {
      widgets_.push_back(std::move(w));
    }
  }
  Widget& w = widgets_[cursor_++];
  GameObject* go = w.object.Get();
  auto* rt = static_cast<RectTransform*>(go->transform());
  // The anchor is the top edge and y points up, so a y of 40 becomes -40.
  rt->SetAnchoredPosition({r.x, -r.y});
  rt->SetSizeDelta({r.width, r.height});
  if (w.text != text) {
    w.text = text;
    if (Text* t = go->GetComponentInChildren<Text>(true)) t->SetText(text);
  }
  w.rect = r;
  w.used = true;
  if (!go->activeSelf()) go->SetActive(true);
  return w;
}

void ImmediateGui::Label(PixelRect r, const std::string& text) { Next(false, r, text); }

bool ImmediateGui::Button(PixelRect r, const std::string& text) {
  Widget& w = Next(true, r, text);
  // Read and cleared together, so one click is reported once.
  bool c = w.clicked;
  w.clicked = false;
  return c;
}

void ImmediateGui::End() {
  for (Widget& w : widgets_)
    if (!w.used)
      if (GameObject* go = w.object.Get(); go && go->activeSelf()) go->SetActive(false);
}

void ImmediateGui::Hide() {
  if (GameObject* r = root_.Get()) GameObject::Destroy(r);
  root_ = nullptr;
  widgets_.clear();
}

bool ImmediateGui::Click(const std::string& text) {
  for (Widget& w : widgets_)
    if (w.button && w.used && w.text == text) {
      w.clicked = true;
      return true;
    }
  return false;
}

}  // namespace eng
