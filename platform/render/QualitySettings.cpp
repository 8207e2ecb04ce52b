/*
 * Holds the quality levels and the index of the current one in a single state object, built on
 * first use. Callers edit a level's values in place, and Reset puts everything back.
 */
#include "platform/render/QualitySettings.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Math.h"

namespace eng {

namespace {

// Values not set here keep RenderQuality's own defaults.
std::vector<QualityLevel> BuiltIn() {
  QualityLevel low{"Low", {}};
  low.values.shadows = false;
  low.values.simpleShading = true;
  low.values.renderScale = 0.8f;
  QualityLevel mid{"Medium", {}};
  mid.values.shadows = true;
  mid.values.shadowResolution = 1024;
  mid.values.shadowDistance = 25;
  mid.values.softwareNormalMaps = false;
  QualityLevel high{"High", {}};
  high.values.msaaSamples = 4;
  high.values.shadows = true;
  high.values.softShadows = true;
  high.values.shadowResolution = 2048;
  high.values.shadowDistance = 40;
  return {low, mid, high};
}

struct State {
  std::vector<QualityLevel> levels = BuiltIn();
  int current = 2;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

int QualitySettings::GetQualityLevel() { return S().current; }

// With three levels, index 5 logs an error and selects level 2. The second argument has no effect
// here.
void QualitySettings::SetQualityLevel(int index, bool) {
  int n = count();
  if (index < 0 || index >= n) {
    Log::Error("QualitySettings: level " + std::to_string(index) + " does not exist (0.." +
               std::to_string(n - 1) + ")");
    index = std::clamp(index, 0, n - 1);
  }
  S().current = index;
}

int QualitySettings::count() { return static_cast<int>(S().levels.size()); }

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> v;
  for (auto& l : S().levels) v.push_back(l.name);
  return v;
}

// Clamps without logging. The reference points into the level list, so it must not be kept across
// Reset, which replaces that list.
QualityLevel& QualitySettings::Level(int index) {
  auto& v = S().levels;
  return v[std::clamp(index, 0, static_cast<int>(v.size()) - 1)];
}

int QualitySettings::softwareRendererMaxLevel = kSoftwareRendererMaxLevel;

void QualitySettings::Reset() {
  softwareRendererMaxLevel = kSoftwareRendererMaxLevel;
  S() = State{};
  // An active pipeline asset would go on overriding the restored levels, so it is released too.
  GraphicsSettings::renderPipelineAsset.reset();
}

}  // namespace eng
