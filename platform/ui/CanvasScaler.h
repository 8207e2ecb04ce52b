#pragma once
// How a screen-space canvas scales with the screen: a constant factor, with the screen size
// against a reference resolution, or with the screen's density.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class CanvasScaler : public Component {
  VOSTREL_COMPONENT(CanvasScaler)

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;                 // ConstantPixelSize
  Vector2 referenceResolution{800, 600}; // ScaleWithScreenSize
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;          // 0 width, 1 height, between: log-weighted blend
  float referencePixelsPerUnit = 100;
  float defaultSpriteDPI = 96;           // ConstantPhysicalSize (sizes in points)
  float fallbackScreenDPI = 96;

  // Pixels per canvas unit for the current Screen.
  float ComputeScaleFactor() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  float Compute() const;
  struct Inputs {
    ScaleMode mode;
    float scaleFactor, rw, rh, match, dpi;
    ScreenMatchMode matchMode;
    int w, h;
    bool operator==(const Inputs&) const = default;
  };
  mutable Inputs last_{};
  mutable float lastResult_ = -1;
};

}  // namespace eng
