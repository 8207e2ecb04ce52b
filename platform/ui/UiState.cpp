#include "platform/ui/UiState.h"

#include "platform/core/Screen.h"

#include <algorithm>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/InsertionSort.h"
#include "platform/ui/CanvasUpdate.h"

namespace eng::ui {

namespace {

struct Entry {
  Component* c = nullptr;
  int kinds = 0;
  int key = 0;  // depth * 2, +1 for groups: parents first, and an object's own size before its children
  ILayoutSelfController* self = nullptr;
  ILayoutGroupController* group = nullptr;
  ICanvasElement* element = nullptr;
};

struct State {
  uint64_t layout = 1;
  uint64_t synced = 0;
  uint64_t graphics = 1;
  uint32_t screenSeen = 0;  // Screen::version() the layout epoch last took in
  std::vector<Entry> entries;
  bool unsorted = false;
  bool holes = false;
  uint64_t sortedAtGraphics = 0;
  int walking = 0;
};

State& S() {
  static State& s = *new State();  // never destroyed: see Engine::Shutdown
  return s;
}

int Depth(const Component* c) {
  int d = 0;
  for (const GameObject* g = c->gameObject(); g; g = g->parentObject()) ++d;
  return d;
}

void Prepare() {
  State& s = S();
  if (s.walking) return;
  if (s.holes) {
    s.entries.erase(std::remove_if(s.entries.begin(), s.entries.end(), [](const Entry& e) { return !e.c; }),
                    s.entries.end());
    s.holes = false;
  }
  // Re-parenting shows up as a graphics change; depths are recomputed then.
  if (s.unsorted || s.sortedAtGraphics != s.graphics) {
    for (Entry& e : s.entries) e.key = Depth(e.c) * 2 + ((e.kinds & kLayoutGroup) ? 1 : 0);
    // Runs whenever a UI element is shown or hidden (the context buttons, every few frames).
    InsertionSort(s.entries.begin(), s.entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    s.unsorted = false;
    s.sortedAtGraphics = s.graphics;
  }
}

}  // namespace

void MarkLayoutDirty() { ++S().layout; }
uint64_t layoutEpoch() {
  // A screen change (size, density, orientation, safe area) re-lays everything out.
  State& s = S();
  if (uint32_t v = Screen::version(); v != s.screenSeen) {
    s.screenSeen = v;
    ++s.layout;
  }
  return s.layout;
}
uint64_t layoutSyncedEpoch() { return S().synced; }
void SetLayoutSyncedEpoch(uint64_t e) { S().synced = e; }
void MarkGraphicsDirty() { ++S().graphics; }
uint64_t graphicsEpoch() { return S().graphics; }

void RegisterController(Component* c, int kinds) {
  State& s = S();
  for (Entry& e : s.entries)
    if (e.c == c) return;
  Entry e;
  e.c = c;
  e.kinds = kinds;
  if (kinds & kLayoutSelf) e.self = dynamic_cast<ILayoutSelfController*>(c);
  if (kinds & kLayoutGroup) e.group = dynamic_cast<ILayoutGroupController*>(c);
  if (kinds & kCanvasElement) e.element = dynamic_cast<ICanvasElement*>(c);
  s.entries.push_back(e);
  s.unsorted = true;
  ++s.layout;
}

void UnregisterController(Component* c) {
  State& s = S();
  for (Entry& e : s.entries)
    if (e.c == c) {
      e = Entry{};  // leaves a hole: a pass may be walking the list
      s.holes = true;
      ++s.layout;
    }
}

void RunLayoutControllers() {
  Prepare();
  State& s = S();
  ++s.walking;
  // Index loop: controllers added during the pass wait for the next one.
  size_t n = s.entries.size();
  for (size_t i = 0; i < n; ++i) {
    Entry e = s.entries[i];
    if (!e.c) continue;
    if (e.self) e.self->SetLayoutSelf();
    if (e.group) e.group->SetLayoutChildren();
  }
  --s.walking;
}

void RunCanvasElements() {
  State& s = S();
  ++s.walking;
  size_t n = s.entries.size();
  for (size_t i = 0; i < n; ++i) {
    Entry e = s.entries[i];
    if (e.c && e.element) e.element->CanvasUpdate();
  }
  --s.walking;
}

}  // namespace eng::ui
