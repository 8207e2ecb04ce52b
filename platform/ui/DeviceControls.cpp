#include "platform/ui/DeviceControls.h"
#include "platform/data/Registry.h"

#include "platform/input/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace eng {

bool DeviceControls::TouchMode() { return Input::touchControlsWanted(); }

void DeviceControls::Awake() {
  if (auto* rt = dynamic_cast<RectTransform*>(transform())) {
    touchRect_ = {rt->anchorMin(), rt->anchorMax(), rt->pivot(), rt->anchoredPosition(), rt->sizeDelta()};
  }
  if (auto* img = GetComponent<Image>()) touchColor_ = img->color;
  saved_ = true;
}

void DeviceControls::OnEnable() {
  applied_ = -1;
  Apply();
}

void DeviceControls::LateUpdate() {
  if (applied_ == (TouchMode() ? 1 : 0)) return;
  // Not while a finger or button is down: a button that moved under a press would lose its click.
  if (Input::touchCount() > 0 || Input::GetMouseButton(0)) return;
  Apply();
}

void DeviceControls::Apply() {
  const bool touch = TouchMode();
  applied_ = touch ? 1 : 0;
  for (auto& o : touchObjects)
    if (GameObject* g = o.Get(); g && g->activeSelf() != touch) g->SetActive(touch);
  for (auto& o : desktopObjects)
    if (GameObject* g = o.Get(); g && g->activeSelf() == touch) g->SetActive(!touch);
  if (!saved_) return;
  if (useDesktopRect) {
    if (auto* rt = dynamic_cast<RectTransform*>(transform())) {
      const DeviceRect& r = touch ? touchRect_ : desktopRect;
      // Only what differs: each of these setters re-lays the UI out, and a context button is
      // shown (so applied) every few frames.
      if (!(rt->anchorMin() == r.anchorMin)) rt->SetAnchorMin(r.anchorMin);
      if (!(rt->anchorMax() == r.anchorMax)) rt->SetAnchorMax(r.anchorMax);
      if (!(rt->pivot() == r.pivot)) rt->SetPivot(r.pivot);
      rt->SetSizeDelta(r.sizeDelta);                // no change when equal
      rt->SetAnchoredPosition(r.anchoredPosition);  // moves only when it differs
    }
  }
  if (useDesktopColor)
    if (auto* img = GetComponent<Image>()) img->color = touch ? touchColor_ : desktopColor;
}

REGISTER_STRUCT(DeviceRect)
    .field("anchorMin", &DeviceRect::anchorMin)
    .field("anchorMax", &DeviceRect::anchorMax)
    .field("pivot", &DeviceRect::pivot)
    .field("anchoredPosition", &DeviceRect::anchoredPosition)
    .field("sizeDelta", &DeviceRect::sizeDelta);

REGISTER_COMPONENT(DeviceControls)
    .field("touchObjects", &DeviceControls::touchObjects)
    .field("desktopObjects", &DeviceControls::desktopObjects)
    .field("useDesktopRect", &DeviceControls::useDesktopRect)
    .field("desktopRect", &DeviceControls::desktopRect)
    .field("useDesktopColor", &DeviceControls::useDesktopColor)
    .field("desktopColor", &DeviceControls::desktopColor)
    .op("Apply", &DeviceControls::Apply);

}  // namespace eng
