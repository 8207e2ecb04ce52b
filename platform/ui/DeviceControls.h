#pragma once
// Fits a piece of UI to the device: on-screen controls show only where the player touches (the
// device has touch input, or the last press was a finger), desktop-only parts (key caps) show
// only with a keyboard and mouse, and an object may take another rectangle and colour on the
// desktop (context buttons become small labels by the crosshair). It never switches its own
// object on or off, so game code that shows and hides that object keeps doing so.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace eng {

struct DeviceRect {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};
};

class DeviceControls : public Component {
  VOSTREL_COMPONENT(DeviceControls)
 public:
  std::vector<Ref<GameObject>> touchObjects;    // active only in touch mode
  std::vector<Ref<GameObject>> desktopObjects;  // active only in desktop mode
  bool useDesktopRect = false;
  DeviceRect desktopRect;  // this object's rectangle in desktop mode (touch: the one it loaded with)
  bool useDesktopColor = false;
  Color desktopColor = Color::white();  // this object's Image colour in desktop mode

  // True when on-screen touch controls are wanted now.
  static bool TouchMode();
  // Applies the current mode at once (also done on enable and whenever the mode changes).
  void Apply();

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  int applied_ = -1;  // mode last applied: 0 desktop, 1 touch
  DeviceRect touchRect_;
  Color touchColor_ = Color::white();
  bool saved_ = false;
};

}  // namespace eng
