/*
 * Lays out an in-house panel's content in one of two ways: Native content is moved into the
 * container for the current orientation and stretched over it, while AppOpen content gets a fixed
 * position and size from AppOpenLayout(). OnEnable() starts a repeating routine that calls
 * SetOrientation(), and OnDisable() stops it. SetOrientation() is also registered as an operation,
 * so it does not rely on that routine having started.
 */
#include "ads/mediation/hooks/ScreenOrientation_Handler.h"

#include "ads/mediation/AddsCalling.h"
#include "ads/mediation/DeviceTypeChecker.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Registry.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

namespace {
// Both upright orientations count as portrait; every other value is treated as landscape.
bool Portrait() {
  auto o = eng::Screen::orientation();
  return o == eng::ScreenOrientation::Portrait || o == eng::ScreenOrientation::PortraitUpsideDown;
}
}  // namespace

void ScreenOrientation_Handler::OnEnable() {
  // Keeps a single layout routine running per component. The routine's lambda captures this.
  if (m_Coroutine) StopRoutine(m_Coroutine);
  m_Coroutine = StartRoutine(AddsCalling::RunFunctionForDuration([this] { SetOrientation(); }, 2.0f, 0.1f));
}

void ScreenOrientation_Handler::OnDisable() {
  if (m_Coroutine) StopRoutine(m_Coroutine);
  m_Coroutine = {};
}

// Tablets differ from phones in portrait only: a portrait phone gets y 350 and height change 480,
// a portrait tablet 250 and 600, and landscape 0 and 850 on both.
ScreenOrientation_Handler::Layout ScreenOrientation_Handler::AppOpenLayout(bool portrait, bool tablet) {
  if (!portrait) return {{0, 0}, {0, 850}};
  return tablet ? Layout{{0, 250}, {0, 600}} : Layout{{0, 350}, {0, 480}};
}

void ScreenOrientation_Handler::SetOrientation() {
  uiElement = dynamic_cast<eng::RectTransform*>(transform());
  if (!uiElement) {
    eng::Log::Error("ScreenOrientation_Handler: " + gameObject()->name + " has no UI rectangle to lay out");
    return;
  }
  if (m_Inhouse == InHouseType::Native) {
    eng::Transform* target = Portrait() ? Potrait_Container.Get() : Landscape_Container.Get();
    if (!target) {
      eng::Log::Error("ScreenOrientation_Handler: " + gameObject()->name + " has no container for this orientation");
      return;
    }
    // Repeated runs in the same orientation skip the move.
    if (uiElement->parent() != target) uiElement->SetParent(target, false);
    // Anchors on the parent's corners with zero offset and zero size change make the content fill
    // its container.
    uiElement->SetAnchorMin({0, 0});
    uiElement->SetAnchorMax({1, 1});
    uiElement->SetAnchoredPosition({0, 0});
    uiElement->SetSizeDelta({0, 0});
    // Both containers end up active with their own images off, whichever one now holds the
    // content.
    for (eng::Transform* c : {Landscape_Container.Get(), Potrait_Container.Get()}) {
      if (!c) continue;
      if (auto* img = c->gameObject()->GetComponent<eng::Image>()) img->SetEnabled(false);
      c->gameObject()->SetActive(true);
    }
    return;
  }
  Layout l = AppOpenLayout(Portrait(), DeviceTypeChecker::GetDeviceType() == ENUM_Device_Type::Tablet);
  uiElement->SetAnchoredPosition(l.anchoredPosition);
  uiElement->SetSizeDelta(l.sizeDelta);
}

REGISTER_ENUM(ScreenOrientation_Handler::InHouseType,
              {{"AppOpen", ScreenOrientation_Handler::InHouseType::AppOpen},
               {"Native", ScreenOrientation_Handler::InHouseType::Native}});
REGISTER_COMPONENT(ScreenOrientation_Handler)
    .field("m_Inhouse", &ScreenOrientation_Handler::m_Inhouse)
    .field("Landscape_Container", &ScreenOrientation_Handler::Landscape_Container)
    .field("Potrait_Container", &ScreenOrientation_Handler::Potrait_Container)
    .op("SetOrientation", &ScreenOrientation_Handler::SetOrientation);
