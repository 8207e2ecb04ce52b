// What a CPU rasteriser draws at each shipped level: Medium there leaves the materials' normal
// maps out (their fetch and the bent normal were a fifth of its frame); GPUs keep them at every
// level, and so does a CPU rasteriser at any level whose asset does not say otherwise.
#include <memory>
#include <string>

#include "RenderTestSupport.h"
#include "platform/data/AssetDatabase.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/RenderPipelineAsset.h"
#include "platform/render/Texture.h"

namespace rendertest {
namespace {

std::shared_ptr<RenderPipelineAsset> Shipped(const char* name) {
  return std::dynamic_pointer_cast<RenderPipelineAsset>(AssetDatabase::Main().Load(name, typeid(RenderPipelineAsset)));
}

TEST(SoftwareMedium, NormalMapsByLevelAndRenderer) {
  const struct {
    const char* asset;
    bool software;
    bool normalMaps;
  } cases[] = {
      {"RenderPipeline_Low", true, true},      {"RenderPipeline_Low", false, true},
      {"RenderPipeline_Medium", true, false},  {"RenderPipeline_Medium", false, true},
      {"RenderPipeline_High", true, true},     {"RenderPipeline_High", false, true},
  };
  QualitySettings::Reset();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.asset) + (c.software ? " on a CPU rasteriser" : " on a GPU"));
    auto a = Shipped(c.asset);
    ASSERT_NE(a, nullptr);
    GraphicsSettings::SetRenderPipelineAsset(a);
    RenderQuality q = GraphicsSettings::Effective(c.software);
    EXPECT_EQ(q.normalMaps, c.normalMaps);
    // Nothing else of the level changes with the renderer.
    RenderQuality other = GraphicsSettings::Effective(!c.software);
    EXPECT_EQ(q.renderScale, other.renderScale);
    EXPECT_EQ(q.shadows, other.shadows);
    EXPECT_EQ(q.shadowResolution, other.shadowResolution);
  }
  // Without an asset, the level's own values say the same.
  GraphicsSettings::SetRenderPipelineAsset(nullptr);
  for (int level = 0; level < 3; ++level) {
    SCOPED_TRACE("level " + std::to_string(level) + " without an asset");
    QualitySettings::SetQualityLevel(level);
    EXPECT_EQ(GraphicsSettings::Effective(true).normalMaps, level != 1);
    EXPECT_TRUE(GraphicsSettings::Effective(false).normalMaps);
  }
}

// A face lit straight on by the sun, with a normal map that tilts every normal by 45 degrees:
// bumped, it gets cos 45 of the light; drawn flat, all of it.
class SoftwareMediumFrame : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    RenderSettings::ambientLight = Color(0, 0, 0, 1);
    Camera* cam = MakeCamera({0, 0, -6}, {0, 0, 0});
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(0, 0, 0, 1);
    MakeSun({0, 0, 0});  // shines along +z, onto the face towards the camera
    auto tilted = std::make_shared<Texture>(4, 4, Color(0.854f, 0.5f, 0.854f, 1));  // (0.71, 0, 0.71)
    auto m = Material::FromColor({0.8f, 0.8f, 0.8f});
    m->smoothness = 0;  // no highlight
    m->normalMap = tilted;
    GameObject* box = Box("Box", {0, 0, 0}, {2, 2, 1}, m);
    box->GetComponent<MeshRenderer>()->receiveShadows = false;
  }
  void TearDown() override {
    GraphicsSettings::SetRenderPipelineAsset(nullptr);
    RenderTest::TearDown();
  }
};

TEST_F(SoftwareMediumFrame, TheFaceIsDrawnFlatOnlyWhereTheLevelSaysSo) {
  const bool software = Renderer::IsSoftwareRenderer(Renderer::description());
  const float flat = 0.8f, bumped = 0.8f * 0.7071f;
  auto medium = Shipped("RenderPipeline_Medium");
  ASSERT_NE(medium, nullptr);
  auto keeps = std::make_shared<RenderPipelineAsset>(*medium);
  keeps->softwareRendererNormalMaps = true;
  const struct {
    const char* what;
    std::shared_ptr<RenderPipelineAsset> asset;
    float expected;
  } cases[] = {
      {"the shipped Medium", medium, software ? flat : bumped},
      {"Medium that keeps normal maps", keeps, bumped},
      {"Medium without an asset", nullptr, software ? flat : bumped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QualitySettings::SetQualityLevel(1);
    GraphicsSettings::SetRenderPipelineAsset(c.asset);
    Frame f = Render();
    EXPECT_NEAR(f.At(kW / 2, kH / 2).r, c.expected, 0.025f);
  }
}

}  // namespace
}  // namespace rendertest
