#pragma once
// The root of a UI tree. Screen-space canvases are sized and placed by the Screen (scaled by a
// CanvasScaler on the same object); world-space ones are placed like any object and seen through
// a camera. Draw order, which is also hit-test order: canvases by sortingOrder (screen overlays
// above everything else), then hierarchy order inside a canvas (later draws on top).
#include <vector>

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/RenderMode.h"

namespace eng {

class Camera;
class CanvasScaler;
class Graphic;
class RectTransform;

class Canvas : public Component {
  VOSTREL_COMPONENT(Canvas)

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  bool overrideSorting = false;   // kept for scene data; nested canvases sort with their root
  Ref<Camera> worldCamera;        // world space: the camera events go through (main when empty)
  float planeDistance = 100;
  bool pixelPerfect = false;
  float referencePixelsPerUnit = 100;

  // Pixels per canvas unit (from the CanvasScaler of the root; 1 without one).
  float scaleFactor() const;
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // nullptr for screen-space canvases (their world space is the screen).
  Camera* eventCamera() const;
  RectTransform* rectTransform() const;

  // Enabled root canvases, bottom first.
  static std::vector<Canvas*> RootCanvasesInDrawOrder();
  static void RootCanvasesInDrawOrder(std::vector<Canvas*>& out);
  // The visible graphics of this canvas tree in draw order (appends to `out`).
  void CollectGraphics(std::vector<Graphic*>& out) const;
  // The same list, kept between frames and rebuilt when the graphics epoch moves.
  const std::vector<Graphic*>& graphics() const;
  // Runs the layout pass over this canvas tree.
  void UpdateLayout();
  // Runs the layout pass over every enabled root canvas.
  static void UpdateLayoutAll();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~Canvas() override;

 private:
  friend class CanvasScaler;
  Ref<CanvasScaler> scaler_;
  mutable std::vector<Graphic*> drawList_;
  mutable uint64_t drawListEpoch_ = 0;
  Vector2 lastScreenSize_{-1, -1};
  float lastScale_ = -1;
};

}  // namespace eng
