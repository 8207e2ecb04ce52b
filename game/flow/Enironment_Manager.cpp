/*
 * Loads the named environment scene additively at creation, so it joins the loaded scene instead
 * of replacing it. PlacePrefabs is a separate command, also registered by name, that copies one
 * template under each marked place.
 */
#include "game/flow/Enironment_Manager.h"
#include "platform/data/Prefab.h"

#include "platform/data/Registry.h"

#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"

eng::Ref<Enironment_Manager> Enironment_Manager::instance;

void Enironment_Manager::Awake() {
  // Registered before the name check, so the instance is available even when no environment is
  // added.
  instance = this;
  if (sceneName.empty()) {
    eng::Log::Error("Enironment_Manager: no sceneName; no environment added");
    return;
  }
  // The scene manager logs a scene it cannot load; the job scene goes on without it.
  eng::SceneManager::LoadScene(sceneName, eng::LoadSceneMode::Additive);
}

void Enironment_Manager::PlacePrefabs() {
  if (!prefab) {
    eng::Log::Error("Enironment_Manager: no prefab to place");
    return;
  }
  const eng::Vector3 pos = eng::Vector3{};
  for (auto& p : parents) {
    eng::GameObject* place = p.Get();
    // An empty place is skipped and the others still get their copy.
    if (!place) continue;
    eng::GameObject* copy = eng::Instantiate(prefab);
    if (!copy) continue;
    copy->transform()->SetParent(place->transform(), true);
    // Set after parenting, because local values are relative to the parent. Earlier copies are not
    // looked for, so a second run adds another set.
    copy->transform()->SetLocalPosition(pos);
    copy->transform()->SetLocalRotation(eng::Quaternion::identity());
  }
}

REGISTER_COMPONENT(Enironment_Manager)
    .field("sceneName", &Enironment_Manager::sceneName)
    .field("parents", &Enironment_Manager::parents)
    .field("prefab", &Enironment_Manager::prefab)
    .op("PlacePrefabs", &Enironment_Manager::PlacePrefabs);
