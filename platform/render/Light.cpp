/*
 * Keeps the list of enabled lights and picks the sun from it. The enable, disable and destroy
 * callbacks maintain the list, and all() and Sun() read it directly.
 */
#include "platform/render/Light.h"

#include "platform/data/Registry.h"

#include <algorithm>

#include "platform/core/Transform.h"
#include "platform/core/EnabledList.h"

namespace eng {

namespace {

EnabledList<Light>& Enabled() {
  static EnabledList<Light>& v = *new EnabledList<Light>();  // never destroyed: see Engine::Shutdown
  return v;
}

void Forget(Light* l) {
  Enabled().Remove(l);
}

}  // namespace

Vector3 Light::direction() const {
  Transform* t = transform();
  // Without a transform the light shines along +z.
  return t ? t->forward() : Vector3{0, 0, 1};
}

const std::vector<Light*>& Light::all() { return Enabled().items(); }

Light* Light::Sun() {
  Light* best = nullptr;
  // The strict comparison lets the light enabled first win a tie. Since the first directional
  // light is taken whatever its intensity, one at 0 can still be the sun.
  for (Light* l : Enabled().items())
    if (l->type == LightType::Directional && (!best || l->intensity > best->intensity)) best = l;
  return best;
}

void Light::OnEnable() {
  Enabled().Add(this);
}
void Light::OnDisable() { Forget(this); }
// The list holds raw pointers, so the light must be gone from it before its memory is.
void Light::OnDestroy() { Forget(this); }

REGISTER_ENUM(LightType, {{"Directional", LightType::Directional}, {"Point", LightType::Point}});
REGISTER_ENUM(LightShadows, {{"None", LightShadows::None},
                             {"Hard", LightShadows::Hard},
                             {"Soft", LightShadows::Soft}});

// "type" names the component in scene data, so the light's kind is also "lightType" there.
REGISTER_COMPONENT(Light)
    .field("type", &Light::type)
    .field("lightType", &Light::type)
    .field("color", &Light::color)
    .field("intensity", &Light::intensity)
    .field("range", &Light::range)
    .field("shadows", &Light::shadows)
    .field("shadowStrength", &Light::shadowStrength)
    .field("shadowBias", &Light::shadowBias);

}  // namespace eng
