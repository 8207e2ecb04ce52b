/*
 * Works out how many screen pixels one canvas unit covers. ComputeScaleFactor compares the current
 * settings and screen state with those of its last call and runs Compute only when they differ,
 * keeping the result in mutable fields. Awake hooks the scaler into the Canvas on the same object,
 * and OnDestroy unhooks it.
 */
#include "platform/ui/CanvasScaler.h"

#include "platform/data/Registry.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/core/Screen.h"
#include "platform/ui/UiState.h"

namespace eng {

void CanvasScaler::Awake() {
  if (auto* c = GetComponent<Canvas>()) c->scaler_ = this;
  ui::MarkLayoutDirty();
}

void CanvasScaler::OnDestroy() {
  // Clears the link only while it still points here, so another scaler that has since taken the
  // canvas keeps it.
  if (auto* c = GetComponent<Canvas>(); c && c->scaler_.Get() == this) c->scaler_ = nullptr;
}

float CanvasScaler::ComputeScaleFactor() const {
  // Asked for on every rectangle query of a screen-space tree; recomputed only on change.
  Inputs in{uiScaleMode, scaleFactor, referenceResolution.x, referenceResolution.y, matchWidthOrHeight,
            Screen::dpi(), screenMatchMode, Screen::width(), Screen::height()};
  // lastResult_ starts at -1, so the first call always computes; a result of zero is never reused
  // either.
  if (lastResult_ > 0 && in == last_) return lastResult_;
  last_ = in;
  float r = Compute();
  // The first result is not a change, so only a later, different factor dirties the layout.
  if (r != lastResult_ && lastResult_ > 0) ui::MarkLayoutDirty();
  lastResult_ = r;
  return lastResult_;
}

float CanvasScaler::Compute() const {
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
      return scaleFactor > 0 ? scaleFactor : 1;
    case ScaleMode::ConstantPhysicalSize: {
      float dpi = Screen::dpi() > 0 ? Screen::dpi() : fallbackScreenDPI;
      // At 96 dpi a unit covers 96 / 72 = 1.33 pixels.
      return dpi / 72.0f;  // canvas units are points
    }
    case ScaleMode::ScaleWithScreenSize:
      break;
  }
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // A reference side of zero or less falls back to 800 by 600, which keeps the divisions below
  // valid.
  float rw = referenceResolution.x > 0 ? referenceResolution.x : 800;
  float rh = referenceResolution.y > 0 ? referenceResolution.y : 600;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
      // The smaller ratio keeps the whole reference area on screen: 1600x900 against 800x600 gives
      // min(2, 1.5) = 1.5, while Shrink takes 2.
      return std::min(w / rw, h / rh);
    case ScreenMatchMode::Shrink:
      return std::max(w / rw, h / rh);
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  // Blending in log space keeps a 2x wider and 2x taller screen symmetric.
  float lw = std::log2(w / rw), lh = std::log2(h / rh);
  float m = Mathf::Clamp01(matchWidthOrHeight);
  // With ratios 2 and 0.5 and m = 0.5, the logs 1 and -1 blend to 0, a factor of 1; a plain
  // average would give 1.25.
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
