#pragma once
// A set of render settings kept as a data asset ("type": "RenderPipelineAsset"). Made active
// through GraphicsSettings, it overrides the values of the current quality level.
#include "platform/data/Asset.h"

namespace eng {

class RenderPipelineAsset : public Asset {
  VOSTREL_ASSET(RenderPipelineAsset)

  float renderScale = 1;           // 3D view resolution relative to the screen (0.25 .. 2)
  int msaaSampleCount = 1;         // 1, 2, 4 or 8
  bool supportsMainLightShadows = true;
  int mainLightShadowmapResolution = 1024;
  bool softShadows = true;
  float shadowDistance = 30;       // world units from the camera that get shadows
  // Whether a CPU rasteriser (llvmpipe and the like) draws normal maps at this level
  // (RenderQuality::softwareNormalMaps). GPUs always draw them.
  bool softwareRendererNormalMaps = true;
};

}  // namespace eng
