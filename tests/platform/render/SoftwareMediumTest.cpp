// What a CPU rasteriser draws at each shipped level: Medium there leaves the materials' normal
// maps out (their fetch and the bent normal were a fifth of its frame) and draws their relief
// baked into the colour instead; GPUs keep them at every level, and so does a CPU rasteriser at
// any level whose asset does not say otherwise.
#include <algorithm>
#include <memory>
#include <string>

#include "RenderTestSupport.h"
#include "platform/data/AssetDatabase.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/NormalRelief.h"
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

// The baking light comes from the texture's top left, (-0.4, 0.8, 1) made unit length:
// (-0.298, 0.596, 0.745). A texel's factor is how its normal faces that light over how a flat
// one does (0.745).
TEST(SoftwareMedium, ReliefShadeByTexel) {
  const struct {
    const char* what;
    Color texel;  // as stored: 0.5 is no tilt
    float scale;
    float shade;
  } cases[] = {
      {"flat", {0.5f, 0.5f, 1}, 1, 1},
      {"tilted 45 degrees up the texture", {0.5f, 0.854f, 0.854f}, 1, (0.596f + 0.745f) * 0.7071f / 0.745f},
      {"tilted 45 degrees down", {0.5f, 0.146f, 0.854f}, 1, (0.745f - 0.596f) * 0.7071f / 0.745f},
      {"tilted 45 degrees right, away from the light", {0.854f, 0.5f, 0.854f}, 1, (0.745f - 0.298f) * 0.7071f / 0.745f},
      {"tilted up, half strength", {0.5f, 0.854f, 0.854f}, 0.5f, (0.596f * 0.447f + 0.745f * 0.894f) / 0.745f},
      {"facing the light outright: the most there is", {0.351f, 0.798f, 0.8725f}, 1, 1 / 0.745f},
      {"tilted down, no strength", {0.5f, 0.146f, 0.854f}, 0, 1},
      {"facing away: no light, not negative", {0.5f, 0, 0.5f}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(relief::Shade(c.texel, c.scale), c.shade, 0.01f);
  }
}

TEST(SoftwareMedium, TheReliefFollowsItsTexturesAndLetsGoOfThem) {
  auto albedo = std::make_shared<Texture>(8, 4, Color(0.6f, 0.4f, 0.2f, 0.5f));
  auto up = std::make_shared<Texture>(2, 2, Color(0.5f, 0.854f, 0.854f, 1));  // shade 1.273
  const float gain = 1 / 0.745f;  // stored divided by the most a texel can get
  auto m = Material::FromColor({1, 1, 1});
  m->mainTexture = albedo;
  m->normalMap = up;
  NormalReliefCache cache;
  Texture* baked = cache.For(*m);
  ASSERT_NE(baked, nullptr);
  EXPECT_EQ(baked->width(), 8);  // the colour's size, sampled like it
  EXPECT_EQ(baked->height(), 4);
  Color c = baked->GetPixel(5, 3);
  EXPECT_NEAR(c.r, 0.6f * 1.273f / gain, 0.01f);
  EXPECT_NEAR(c.b, 0.2f * 1.273f / gain, 0.01f);
  EXPECT_NEAR(c.a, 0.5f, 0.01f);  // alpha untouched
  EXPECT_EQ(cache.For(*m), baked);  // kept while nothing changes

  albedo->Fill(Color(1, 1, 1, 1));  // a changed colour is baked again, white kept apart from brighter
  EXPECT_EQ(cache.For(*m), baked);
  EXPECT_NEAR(baked->GetPixel(0, 0).g, 1.273f / gain, 0.01f);
  up->Fill(Color(0.854f, 0.5f, 0.854f, 1));  // and so is a changed map (tilted right: shade 0.424)
  cache.For(*m);
  EXPECT_NEAR(baked->GetPixel(0, 0).g, 0.424f / gain, 0.01f);

  // Without a colour texture the relief is drawn over white, at the map's size.
  auto bare = Material::FromColor({1, 1, 1});
  bare->normalMap = up;
  Texture* b = cache.For(*bare);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, baked);
  EXPECT_EQ(b->width(), 2);
  EXPECT_NEAR(b->GetPixel(1, 1).r, 0.424f / gain, 0.01f);
  EXPECT_EQ(cache.For(*Material::FromColor({1, 1, 1})), nullptr);  // no map, no relief

  // Textures that are gone take their bakes with them when the next pair comes.
  std::weak_ptr<Texture> watch = bare->normalMap;
  m.reset();
  bare.reset();
  albedo.reset();
  up.reset();
  auto other = Material::FromColor({1, 1, 1});
  other->normalMap = std::make_shared<Texture>(2, 2, Color(0.5f, 0.5f, 1, 1));
  cache.For(*other);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(cache.size(), 1u);
}

// A face lit straight on by the sun, with a normal map that tilts every normal 45 degrees up
// the texture: bumped, it gets cos 45 of the light; drawn flat with the relief baked in, all of
// the light on a colour the relief brightened by 1.273.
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
    auto tilted = std::make_shared<Texture>(4, 4, Color(0.5f, 0.854f, 0.854f, 1));  // (0, 0.71, 0.71)
    auto m = Material::FromColor({1, 1, 1});
    m->mainTexture = std::make_shared<Texture>(4, 4, Color(0.5f, 0.5f, 0.5f, 1));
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
  const float flat = 0.502f * 1.273f, bumped = 0.502f * 0.7071f;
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

namespace rendertest {
namespace {

// A checkerboard of single texels (64 x 64, with mips) on a face straight ahead: near, each texel
// covers pixels of its own, so the checks show; far, four texels share a pixel and the face must
// be the mips' grey, not a shimmer of black and white (which full-size sampling would give).
class SoftwareTextureLevels : public RenderTest {
 protected:
  Frame Face(float distance) {
    SetUp();
    Camera* cam = MakeCamera({0, 0, -distance}, {0, 0, 0});
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(1, 0, 0, 1);
    auto checks = std::make_shared<Texture>(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) checks->SetPixel(x, y, (x + y) % 2 ? Color::white() : Color::black());
    checks->mipmaps = TextureMipmaps::Trilinear;
    checks->Apply();
    auto m = Material::FromColor({1, 1, 1}, "Unlit");
    m->mainTexture = checks;
    Box("Face", {0, 0, 0}, {1, 1, 0.01f}, m);
    QualitySettings::SetQualityLevel(1);
    return Render();
  }
  // Lowest and highest green over the 6 x 6 pixels at the frame's centre.
  static std::pair<float, float> Spread(const Frame& f) {
    float lo = 1, hi = 0;
    for (int y = kH / 2 - 3; y < kH / 2 + 3; ++y)
      for (int x = kW / 2 - 3; x < kW / 2 + 3; ++x) {
        lo = std::min(lo, f.At(x, y).g);
        hi = std::max(hi, f.At(x, y).g);
      }
    return {lo, hi};
  }
};

TEST_F(SoftwareTextureLevels, NearChecksShowAndFarOnesAverage) {
  // 0.7 m: the face fills the 180 rows, about four pixels a texel.
  auto [nearLo, nearHi] = Spread(Face(0.7f));
  EXPECT_LT(nearLo, 0.25f);
  EXPECT_GT(nearHi, 0.75f);
  // 10 m: about 16 rows, four texels a pixel.
  auto [farLo, farHi] = Spread(Face(10));
  EXPECT_NEAR(farLo, 0.5f, 0.12f);
  EXPECT_NEAR(farHi, 0.5f, 0.12f);
}

}  // namespace
}  // namespace rendertest
