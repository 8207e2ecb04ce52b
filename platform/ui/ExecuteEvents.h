#pragma once
// Sending a UI event to the handlers of an object. Only enabled components of active objects
// receive events. Handlers are gathered before any runs, so a handler may change the object.
#include <vector>

#include "platform/core/GameObject.h"

namespace eng::ExecuteEvents {

template <class H>
bool CanHandle(const GameObject* go) {
  if (!go || !go->activeInHierarchy()) return false;
  for (auto& c : go->components())
    if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return true;
  return false;
}

// Calls fn(handler) on every handler of type H on `go`; true when there was one.
template <class H, class F>
bool Execute(GameObject* go, F&& fn) {
  if (!go || !go->activeInHierarchy()) return false;
  // Gathered first (without allocating for the usual few handlers), then called if still live.
  constexpr int kInline = 8;
  Ref<Component> inlineFound[kInline];
  std::vector<Ref<Component>> more;
  int n = 0;
  for (auto& c : go->components())
    if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) {
      if (n < kInline) inlineFound[n] = c.get();
      else more.emplace_back(c.get());
      ++n;
    }
  for (int i = 0; i < n; ++i) {
    Component* c = i < kInline ? inlineFound[i].Get() : more[i - kInline].Get();
    if (!c || !c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<H*>(c)) fn(*h);
  }
  return n > 0;
}

// The object itself or its nearest parent with a handler of type H; nullptr when none.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
  for (GameObject* g = go; g; g = g->parentObject())
    if (CanHandle<H>(g)) return g;
  return nullptr;
}

// Executes on the nearest object up the parents that handles H; returns that object.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& fn) {
  GameObject* target = GetEventHandler<H>(go);
  if (target) Execute<H>(target, fn);
  return target;
}

}  // namespace eng::ExecuteEvents
