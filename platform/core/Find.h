/*
 * Walks the scenes' root objects depth first, parents before children, and gathers the components
 * that cast to T; unless includeInactive is set, inactive objects and disabled components are left
 * out.
 */
#pragma once
// Finding components across every loaded scene and the persistent one.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace eng {

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  for (Scene* s : SceneManager::AllScenes())
    for (GameObject* r : s->GetRootGameObjects()) {
      auto v = r->GetComponentsInChildren<T>(includeInactive);
      // The call above skips inactive objects only, so v can still hold disabled components.
      if (!includeInactive) {
        for (T* c : v)
          if (c->enabled()) out.push_back(c);
      } else {
        out.insert(out.end(), v.begin(), v.end());
      }
    }
  return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  for (Scene* s : SceneManager::AllScenes())
    for (GameObject* r : s->GetRootGameObjects())
      for (T* c : r->GetComponentsInChildren<T>(includeInactive))
        if (includeInactive || c->enabled()) return c;
  return nullptr;
}

}  // namespace eng
