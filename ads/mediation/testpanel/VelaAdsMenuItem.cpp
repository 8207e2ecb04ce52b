/*
 * Switches its own object off on waking unless this is a developer build.
 */
#include "ads/mediation/testpanel/VelaAdsMenuItem.h"

#include "platform/core/BuildKind.h"
#include "platform/core/GameObject.h"
#include "platform/data/Registry.h"

void VelaAdsMenuItem::Awake() {
  if (!eng::BuildKind::developer()) gameObject()->SetActive(false);
}

REGISTER_COMPONENT(VelaAdsMenuItem);
