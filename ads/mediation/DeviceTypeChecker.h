#pragma once
// Phone or tablet, from the screen's pixel size and density.
enum class ENUM_Device_Type { Tablet = 0, Phone = 1, other = 2 };

class DeviceTypeChecker {
 public:
  // Phone when the longer side over the shorter (integer quotient) exceeds 1, or the diagonal
  // is at most 6.5 inches; otherwise Tablet.
  static ENUM_Device_Type GetDeviceType();
  // sqrt((width / dpi)^2 + (height / dpi)^2); 0 when the density is unknown.
  static float DeviceDiagonalSizeInInches();
  // The same rule for given figures (tests, layout previews).
  static ENUM_Device_Type TypeFor(int width, int height, float dpi);
  static float DiagonalFor(int width, int height, float dpi);
};
