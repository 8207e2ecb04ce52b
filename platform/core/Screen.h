#pragma once
// The screen the game draws to: size in pixels, density and orientation. The window (or a test)
// sets it; canvases, cameras and layout read it. Defaults to a 1280 x 720 landscape phone screen.
#include <cstdint>

#include "platform/core/Rect.h"

namespace eng {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  static ScreenOrientation orientation();
  // Safe area in pixels (the whole screen unless set).
  static Rect safeArea();

  // Sets the size; the orientation follows the aspect (portrait when taller than wide).
  static void SetResolution(int width, int height);
  static void SetDpi(float dpi);
  // Turns the screen: a landscape request on a portrait-sized screen swaps width and height.
  static void SetOrientation(ScreenOrientation o);
  static void SetSafeArea(Rect r);
  // Back to 1280 x 720, 160 dpi, landscape left.
  static void Reset();
  // Bumped on every change; UI layout polls it (core knows nothing of ui).
  static uint32_t version();
};

}  // namespace eng
