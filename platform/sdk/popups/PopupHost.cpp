/*
 * Keeps a queue of dialog specs and shows the front one by filling an instance of the panel
 * template. Show appends to the queue and ShowNext starts the next spec when none is current; a
 * click or Press ends in Finish, which clears the current spec, runs its callback and moves on.
 * All of this works on one static State without a lock, so the calls belong on one thread.
 */
#include "platform/sdk/popups/PopupHost.h"

#include <deque>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/Prefab.h"
#include "platform/device/OpenLink.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace eng::sdk {
namespace {

// A spec is current from the moment it leaves the queue until it is answered, dropped or reset;
// panel can turn empty earlier, when something else destroys the object.
struct State {
  std::unique_ptr<PopupSpec> current;
  Ref<GameObject> panel;
  std::deque<PopupSpec> waiting;
};
State& S() {
  static State s;
  return s;
}

void ShowNext();

// The state of the pressed button: close, open the link, report, then the next dialog.
void Finish(size_t index) {
  State& s = S();
  if (!s.current || index >= s.current->buttons.size()) return;
  // The spec is moved out and the state cleared before the callback runs, so the callback can call
  // Show: with an empty queue its dialog appears at once, otherwise it goes to the back.
  PopupSpec spec = std::move(*s.current);
  s.current.reset();
  if (GameObject* go = s.panel.Get()) GameObject::Destroy(go);
  s.panel = Ref<GameObject>();
  const PopupButton& b = spec.buttons[index];
  if (!b.link.empty()) OpenLink::Open(b.link);
  if (spec.done) spec.done(b.state);
  // A Show call inside the callback may already have put up the next dialog.
  if (!s.current) ShowNext();
}

void SetText(GameObject* root, const char* path, const std::string& text) {
  Transform* t = root->transform()->Find(path);
  if (Text* tx = t ? t->gameObject()->GetComponent<Text>() : nullptr) tx->SetText(text);
}

void ShowNext() {
  State& s = S();
  if (s.current || s.waiting.empty()) return;
  s.current = std::make_unique<PopupSpec>(std::move(s.waiting.front()));
  s.waiting.pop_front();
  std::string err;
  Prefab* p = AssetDatabase::Main().LoadTemplate(PopupHost::kTemplate, &err);
  GameObject* go = p ? Instantiate(p) : nullptr;
  if (!go) {
    // Without its panel the dialog cannot be answered: report it closed rather than hang.
    Log::Error(std::string("popups: no \"") + PopupHost::kTemplate + "\" template: " + err);
    PopupSpec spec = std::move(*s.current);
    s.current.reset();
    if (spec.done) spec.done(MessageState::CLOSED);
    // The failed spec has already left the queue, so this recursion works through the waiting ones
    // and ends when none is left.
    ShowNext();
    return;
  }
  GameObject::DontDestroyOnLoad(go);
  s.panel = Ref<GameObject>(go);
  SetText(go, "Blocker/Window/Title", s.current->title);
  SetText(go, "Blocker/Window/Message", s.current->message);
  int shownCount = 0;
  for (auto& b : s.current->buttons) shownCount += !b.label.empty();
  // Counts shown buttons only, so a hidden one leaves no gap: two shown buttons land at -110 and
  // 110, three at -220, 0 and 220.
  int slot = 0;
  for (size_t i = 0; i < 3; ++i) {
    Transform* bt = go->transform()->Find("Blocker/Window/Buttons/Button" + std::to_string(i));
    if (!bt) continue;
    const bool shown = i < s.current->buttons.size() && !s.current->buttons[i].label.empty();
    bt->gameObject()->SetActive(shown);
    if (!shown) continue;
    SetText(bt->gameObject(), "Label", s.current->buttons[i].label);
    // The shown buttons sit centred side by side.
    if (auto* rt = dynamic_cast<RectTransform*>(bt))
      rt->SetAnchoredPosition({(slot - (shownCount - 1) / 2.0f) * 220.0f, rt->anchoredPosition().y});
    ++slot;
    // The captured i is the index in the spec, not the slot, so Finish reports the right state
    // when an earlier button is hidden.
    if (Button* b = bt->gameObject()->GetComponent<Button>()) b->onClick.AddListener([i] { Finish(i); });
  }
  Log::Info("popup: " + s.current->title);
}

// Registers Reset as a shutdown hook during static initialisation; the variable exists only for
// that side effect.
[[maybe_unused]] const bool kHook = (Engine::AddShutdownHook(&PopupHost::Reset), true);

}  // namespace

const char* MessageStateName(MessageState st) {
  switch (st) {
    case MessageState::OK: return "OK";
    case MessageState::YES: return "YES";
    case MessageState::NO: return "NO";
    case MessageState::RATED: return "RATED";
    case MessageState::REMIND: return "REMIND";
    case MessageState::DECLINED: return "DECLINED";
    case MessageState::CLOSED: return "CLOSED";
  }
  return "CLOSED";
}

void PopupHost::Show(PopupSpec spec) {
  S().waiting.push_back(std::move(spec));
  ShowNext();
}

const PopupSpec* PopupHost::Current() {
  State& s = S();
  if (s.current && !s.panel) {
    // The panel went with a scene teardown: the dialog is gone.
    s.current.reset();
  }
  return s.current.get();
}

size_t PopupHost::Waiting() { return S().waiting.size(); }

bool PopupHost::Press(const std::string& label) {
  const PopupSpec* c = Current();
  if (!c) return false;
  for (size_t i = 0; i < c->buttons.size(); ++i)
    if (!c->buttons[i].label.empty() && c->buttons[i].label == label) {
      // Finish ends the spec that c points to, so the loop must not go on after it.
      Finish(i);
      return true;
    }
  return false;
}

void PopupHost::Reset() {
  State& s = S();
  s.current.reset();
  s.waiting.clear();
  if (GameObject* go = s.panel.Get()) GameObject::DestroyImmediate(go);
  s.panel = Ref<GameObject>();
}

}  // namespace eng::sdk
