/*
 * Holds one process-wide screen state and keeps size and orientation in agreement: SetResolution
 * derives the orientation from the size, and SetOrientation swaps the size to suit the
 * orientation. Each setter raises the version, so a poller knows to read again.
 */
#include "platform/core/Screen.h"

#include <algorithm>
#include <utility>

namespace eng {

namespace {

struct State {
  int width = 1280, height = 720;
  float dpi = 160;
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
  bool safeAreaSet = false;
  Rect safeArea;
  uint32_t version = 1;
};

State& S() {
  static State s;
  return s;
}

bool IsPortraitKind(ScreenOrientation o) {
  return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}

}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
float Screen::dpi() { return S().dpi; }
ScreenOrientation Screen::orientation() { return S().orientation; }
uint32_t Screen::version() { return S().version; }

Rect Screen::safeArea() {
  const State& s = S();
  // A set area stays as given across size changes until Reset; without one the area follows the
  // current size.
  if (s.safeAreaSet) return s.safeArea;
  return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}

void Screen::SetResolution(int w, int h) {
  State& s = S();
  s.width = std::max(1, w);
  s.height = std::max(1, h);
  bool portrait = s.height > s.width;
  // Going from 1280 x 720 to 1920 x 1080 keeps LandscapeRight, as only a change of kind replaces
  // it. A square counts as landscape.
  if (portrait != IsPortraitKind(s.orientation))
    s.orientation = portrait ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
  ++s.version;
}

void Screen::SetDpi(float d) {
  S().dpi = d > 0 ? d : 160;
  ++S().version;
}

void Screen::SetOrientation(ScreenOrientation o) {
  State& s = S();
  if (o == ScreenOrientation::AutoRotation) {
    ++s.version;
    return;  // the device decides; the current orientation stays
  }
  bool wantPortrait = IsPortraitKind(o);
  bool isPortrait = s.height > s.width;
  if (wantPortrait != isPortrait && s.width != s.height) std::swap(s.width, s.height);
  s.orientation = o;
  ++s.version;
}

void Screen::SetSafeArea(Rect r) {
  S().safeAreaSet = true;
  S().safeArea = r;
  ++S().version;
}

void Screen::Reset() {
  // The count carries on: at version 5, Reset leaves 6 and not the initial 1, so pollers notice.
  uint32_t v = S().version;
  S() = State{};
  S().version = v + 1;
}

}  // namespace eng
