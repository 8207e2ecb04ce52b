#pragma once
// Three quality levels, 0 the lightest: "Low" (the 3D view at 0.8 of the screen's resolution,
// no shadows, no highlights, no multisampling), "Medium" (hard shadows) and "High" (soft
// shadows, 4x multisampling). Levels can be edited before use.
#include <string>
#include <vector>

#include "platform/render/GraphicsSettings.h"

namespace eng {

struct QualityLevel {
  std::string name;
  RenderQuality values;
};

class QualitySettings {
 public:
  static int GetQualityLevel();
  // Switches level; an index outside 0..count-1 logs an error and is clamped into range.
  static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
  static int count();
  static std::vector<std::string> names();
  // The values of level `index` (clamped), for reading or changing.
  static QualityLevel& Level(int index);
  // Back to the built-in levels at level 2 (tests).
  static void Reset();

  // The highest level that holds 60 frames a second on a CPU rasteriser (bench_render_frame's
  // figures under llvmpipe at 1280x720); DeviceInfo::HighestGraphicsLevel range-checks it.
  static int softwareRendererMaxLevel;
  // Its built-in value, which Reset restores.
  static constexpr int kSoftwareRendererMaxLevel = 0;
};

}  // namespace eng
