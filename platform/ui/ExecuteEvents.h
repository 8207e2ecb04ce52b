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
  std::vector<Ref<Component>> found;
  for (auto& c : go->components())
    if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) found.emplace_back(c.get());
  for (auto& r : found) {
    Component* c = r.Get();
    if (!c || !c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<H*>(c)) fn(*h);
  }
  return !found.empty();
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
