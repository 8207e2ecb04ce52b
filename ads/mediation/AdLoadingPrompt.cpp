/*
 * Keeps one live prompt reachable through a static handle and switches its scene-assigned panel on
 * and off, logging an error when that panel is missing.
 */
#include "ads/mediation/AdLoadingPrompt.h"
#include "platform/data/Registry.h"

#include "platform/core/Log.h"

eng::Ref<AdLoadingPrompt> AdLoadingPrompt::instance;

void AdLoadingPrompt::Awake() {
  if (Instance() && Instance() != this) {
    // The first live instance stays; a later one removes its whole object before it can take over
    // the handle.
    eng::GameObject::DestroyImmediate(gameObject());
    return;
  }
  instance = this;
}

void AdLoadingPrompt::ShowPanel(bool status) {
  if (eng::GameObject* p = Panel.Get()) p->SetActive(status);
  else eng::Log::Error("AdLoadingPrompt: no panel to show");
}

bool AdLoadingPrompt::shown() const {
  eng::GameObject* p = Panel.Get();
  return p && p->activeInHierarchy();
}

REGISTER_COMPONENT(AdLoadingPrompt).field("Panel", &AdLoadingPrompt::Panel).op("ShowPanel", &AdLoadingPrompt::ShowPanel);
