/*
 * Sorts a screen into phone or tablet by its shape first and its physical diagonal second. The
 * calls without arguments feed the live screen's figures into the two pure functions.
 */
#include "ads/mediation/DeviceTypeChecker.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Screen.h"

float DeviceTypeChecker::DiagonalFor(int width, int height, float dpi) {
  // Written as a negation so that a NaN density ends here too, along with zero and negative ones.
  if (!(dpi > 0)) return 0.0f;  // no density: no size to tell
  float w = width / dpi, h = height / dpi;
  return std::sqrt(w * w + h * h);
}

ENUM_Device_Type DeviceTypeChecker::TypeFor(int width, int height, float dpi) {
  int longer = std::max(width, height), shorter = std::min(width, height);
  if (shorter <= 0) return ENUM_Device_Type::Phone;  // a screen with no size: no quotient to take
  // Integer division: 2160 / 1080 gives 2, a phone, while 2048 / 1536 gives 1 and goes on to the
  // diagonal.
  if (longer / shorter > 1) return ENUM_Device_Type::Phone;
  // An unknown density gives a diagonal of 0 and so counts as a phone; 2048 x 1536 at 264 dpi
  // gives about 9.7 inches, a tablet.
  if (DiagonalFor(width, height, dpi) <= 6.5f) return ENUM_Device_Type::Phone;
  return ENUM_Device_Type::Tablet;
}

ENUM_Device_Type DeviceTypeChecker::GetDeviceType() {
  return TypeFor(eng::Screen::width(), eng::Screen::height(), eng::Screen::dpi());
}

float DeviceTypeChecker::DeviceDiagonalSizeInInches() {
  return DiagonalFor(eng::Screen::width(), eng::Screen::height(), eng::Screen::dpi());
}
