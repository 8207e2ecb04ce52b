#pragma once
// The active render-pipeline settings and the values the renderer uses this frame: the current
// quality level's, replaced by those of the active RenderPipelineAsset when one is set.
#include <cstdint>
#include <memory>

#include "platform/render/RenderPipelineAsset.h"

namespace eng {

// What the renderer does this frame (already clamped to sane ranges).
struct RenderQuality {
  float renderScale = 1;
  int msaaSamples = 1;
  bool shadows = false;
  int shadowResolution = 1024;
  bool softShadows = false;
  float shadowDistance = 30;
  bool simpleShading = false;  // no specular highlights (the lightest level)
  bool normalMaps = true;      // materials' normal maps (simple shading has none either way)
  // Whether a CPU rasteriser draws them (their fetch and the bent normal are a fifth of a frame
  // there); Effective folds it into normalMaps.
  bool softwareNormalMaps = true;
  // Textures of an object that shows them no smaller than their texels are sampled from their
  // full-size level without the per-pixel choice of level (a tenth of a frame on a CPU
  // rasteriser, where this is on).
  bool lodPerDraw = false;
};

class GraphicsSettings {
 public:
  // The active settings asset; nullptr uses the quality level's values.
  static std::shared_ptr<RenderPipelineAsset> renderPipelineAsset;
  static void SetRenderPipelineAsset(std::shared_ptr<RenderPipelineAsset> a) {
    renderPipelineAsset = std::move(a);
  }
  // The values in force now; `softwareRenderer` is true when the frames are drawn by a CPU
  // rasteriser, which some of the asset's values apply to alone.
  static RenderQuality Effective(bool softwareRenderer = false);
};

}  // namespace eng
