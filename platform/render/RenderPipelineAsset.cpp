/*
 * Registers the pipeline asset's settings by name, so that a data file can set them.
 */
#include "platform/render/RenderPipelineAsset.h"

#include "platform/data/Registry.h"

namespace eng {

// These strings are the keys data files use, so renaming one breaks existing files. Fields left
// out keep the header's initial values.
REGISTER_ASSET(RenderPipelineAsset)
    .field("renderScale", &RenderPipelineAsset::renderScale)
    .field("msaaSampleCount", &RenderPipelineAsset::msaaSampleCount)
    .field("supportsMainLightShadows", &RenderPipelineAsset::supportsMainLightShadows)
    .field("mainLightShadowmapResolution", &RenderPipelineAsset::mainLightShadowmapResolution)
    .field("softShadows", &RenderPipelineAsset::softShadows)
    .field("shadowDistance", &RenderPipelineAsset::shadowDistance)
    .field("softwareRendererNormalMaps", &RenderPipelineAsset::softwareRendererNormalMaps);

}  // namespace eng
