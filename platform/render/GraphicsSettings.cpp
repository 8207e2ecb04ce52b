/*
 * Builds the renderer's quality values from the current quality level, lets an active pipeline
 * asset overwrite seven of them, then applies the renderer kind and the clamps. Simple shading has
 * no counterpart in the asset, so it stays the level's choice.
 */
#include "platform/render/GraphicsSettings.h"

#include <algorithm>

#include "platform/core/Math.h"
#include "platform/render/QualitySettings.h"

namespace eng {

namespace {

RenderQuality Sane(RenderQuality q) {
  q.renderScale = Mathf::Clamp(q.renderScale, 0.25f, 2.0f);
  int m = q.msaaSamples;
  // Rounds down to 8, 4, 2 or 1: 6 becomes 4, and 0 becomes 1.
  q.msaaSamples = m >= 8 ? 8 : m >= 4 ? 4 : m >= 2 ? 2 : 1;
  q.shadowResolution = Mathf::Clamp(q.shadowResolution, 256, 4096);
  q.shadowDistance = std::max(1.0f, q.shadowDistance);
  return q;
}

}  // namespace

std::shared_ptr<RenderPipelineAsset> GraphicsSettings::renderPipelineAsset;

RenderQuality GraphicsSettings::Effective(bool softwareRenderer) {
  RenderQuality q = QualitySettings::Level(QualitySettings::GetQualityLevel()).values;
  if (const RenderPipelineAsset* a = renderPipelineAsset.get()) {
    q.renderScale = a->renderScale;
    q.msaaSamples = a->msaaSampleCount;
    q.shadows = a->supportsMainLightShadows;
    q.shadowResolution = a->mainLightShadowmapResolution;
    q.softShadows = a->softShadows;
    q.shadowDistance = a->shadowDistance;
    q.softwareNormalMaps = a->softwareRendererNormalMaps;
  }
  // Must follow the asset block, which may still change softwareNormalMaps.
  if (softwareRenderer && !q.softwareNormalMaps) q.normalMaps = false;
  q.lodPerDraw = softwareRenderer;
  return Sane(q);
}

}  // namespace eng
