#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Screen.h"

namespace eng {

float CanvasScaler::ComputeScaleFactor() const {
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
      return scaleFactor > 0 ? scaleFactor : 1;
    case ScaleMode::ConstantPhysicalSize: {
      float dpi = Screen::dpi() > 0 ? Screen::dpi() : fallbackScreenDPI;
      return dpi / 72.0f;  // canvas units are points
    }
    case ScaleMode::ScaleWithScreenSize:
      break;
  }
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  float rw = referenceResolution.x > 0 ? referenceResolution.x : 800;
  float rh = referenceResolution.y > 0 ? referenceResolution.y : 600;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
      return std::min(w / rw, h / rh);
    case ScreenMatchMode::Shrink:
      return std::max(w / rw, h / rh);
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  // Blending in log space keeps a 2x wider and 2x taller screen symmetric.
  float lw = std::log2(w / rw), lh = std::log2(h / rh);
  float m = Mathf::Clamp01(matchWidthOrHeight);
  return std::exp2(lw + (lh - lw) * m);
}

REGISTER_ENUM(ScaleMode, {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                          {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize},
                          {"ConstantPhysicalSize", ScaleMode::ConstantPhysicalSize}});
REGISTER_ENUM(ScreenMatchMode, {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                                {"Expand", ScreenMatchMode::Expand},
                                {"Shrink", ScreenMatchMode::Shrink}});

REGISTER_COMPONENT(CanvasScaler)
    .field("uiScaleMode", &CanvasScaler::uiScaleMode)
    .field("scaleFactor", &CanvasScaler::scaleFactor)
    .field("referenceResolution", &CanvasScaler::referenceResolution)
    .field("screenMatchMode", &CanvasScaler::screenMatchMode)
    .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
    .field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)
    .field("defaultSpriteDPI", &CanvasScaler::defaultSpriteDPI)
    .field("fallbackScreenDPI", &CanvasScaler::fallbackScreenDPI);

}  // namespace eng
