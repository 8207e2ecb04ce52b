// The volumes' colour grade: what the blend of their looks does to a colour, worked out by hand
// (headless), and the same colours on screen from an unlit surface and from the sky.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RenderTestSupport.h"
#include "platform/render/Volume.h"

using namespace rendertest;

namespace {

const Color kBase{0.4f, 0.6f, 0.2f, 1};

struct VolumeSpec {
  float weight = 1, priority = 0;
  float postExposure = 0, contrast = 0, saturation = 0;
  Color filter = Color::white();
  bool global = true, enabled = true;
};

struct GradeCase {
  const char* name;
  std::vector<VolumeSpec> volumes;
  Color expected;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// 0.2126 * 0.4 + 0.7152 * 0.6 + 0.0722 * 0.2: the colour's luma, all that is left without saturation.
constexpr float kGrey = 0.5286f;

std::vector<GradeCase> Cases() {
  VolumeSpec grey;
  grey.saturation = -100;
  VolumeSpec greyAtZero = grey;
  greyAtZero.weight = 0;
  VolumeSpec greyOff = grey;
  greyOff.enabled = false;
  VolumeSpec greyLocal = grey;
  greyLocal.global = false;
  VolumeSpec filter;
  filter.filter = {1, 0.5f, 0.5f, 1};
  VolumeSpec darker;
  darker.postExposure = -1;
  VolumeSpec halfOfTwoStops;
  halfOfTwoStops.postExposure = -2;
  halfOfTwoStops.weight = 0.5f;
  VolumeSpec contrast;
  contrast.contrast = 50;
  VolumeSpec neutralAbove;  // a later, higher-priority volume pulls the look back to none
  neutralAbove.priority = 1;
  VolumeSpec darkerBelow = darker;
  darkerBelow.priority = -1;
  VolumeSpec nanWeight = grey;
  nanWeight.weight = kNaN;
  VolumeSpec farPastGrey;
  farPastGrey.saturation = -1000;  // clamped to -100
  VolumeSpec overWeight = darker;
  overWeight.weight = 7;  // clamped to 1
  return {
      {"no volume", {}, kBase},
      {"weight 0 shows nothing of the look", {greyAtZero}, kBase},
      {"weight 1, no saturation", {grey}, {kGrey, kGrey, kGrey, 1}},
      {"a disabled volume", {greyOff}, kBase},
      {"a local volume", {greyLocal}, kBase},
      {"colour filter", {filter}, {0.4f, 0.3f, 0.1f, 1}},
      {"one stop darker", {darker}, {0.2f, 0.3f, 0.1f, 1}},
      {"half of two stops", {halfOfTwoStops}, {0.2f, 0.3f, 0.1f, 1}},
      {"contrast 50 about mid grey", {contrast}, {0.35f, 0.65f, 0.05f, 1}},
      {"the higher priority comes last", {neutralAbove, darker}, kBase},
      {"the lower priority comes first", {darker, darkerBelow}, {0.2f, 0.3f, 0.1f, 1}},
      {"a weight that is not a number counts as 0", {nanWeight}, kBase},
      {"saturation past -100", {farPastGrey}, {kGrey, kGrey, kGrey, 1}},
      {"weight past 1", {overWeight}, {0.2f, 0.3f, 0.1f, 1}},
  };
}

void AddVolumes(const std::vector<VolumeSpec>& specs) {
  for (const VolumeSpec& s : specs) {
    GameObject* go = GameObject::Create("Volume");
    Volume* v = go->AddComponent<Volume>();
    v->weight = s.weight;
    v->priority = s.priority;
    v->postExposure = s.postExposure;
    v->contrast = s.contrast;
    v->saturation = s.saturation;
    v->colorFilter = s.filter;
    v->isGlobal = s.global;
    v->SetEnabled(s.enabled);
  }
}

void ExpectColor(Color got, Color want, float tol, const char* what) {
  EXPECT_NEAR(got.r, want.r, tol) << what;
  EXPECT_NEAR(got.g, want.g, tol) << what;
  EXPECT_NEAR(got.b, want.b, tol) << what;
}

}  // namespace

TEST(ColorGrade, VolumesBlendTheirLooksByWeightAndPriority) {
  for (const GradeCase& c : Cases()) {
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
    AddVolumes(c.volumes);
    ExpectColor(Volume::Blended().Apply(kBase), c.expected, 1e-4f, c.name);
  }
  Engine::Shutdown();
}

// The same looks on screen: an unlit quad filling the view, then the sky alone. 8-bit output,
// so a tolerance of a little over one step.
TEST_F(RenderTest, TheVolumesLookColoursSurfacesAndTheSky) {
  for (const GradeCase& c : Cases()) {
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
    Screen::SetResolution(kW, kH);
    AddVolumes(c.volumes);
    GameObject* quad = Box("Quad", {0, 0, 0}, {40, 40, 1}, Material::FromColor(kBase, "Unlit"), "Quad");
    MakeCamera({0, 0, -5}, {0, 0, 0});
    ExpectColor(Render().At(kW / 2, kH / 2), c.expected, 0.012f, c.name);
    quad->SetActive(false);
    RenderSettings::skyZenithColor = RenderSettings::skyHorizonColor = RenderSettings::skyGroundColor = kBase;
    ExpectColor(Render().At(kW / 2, kH / 2), c.expected, 0.012f, c.name);
    RenderSettings::Reset();
  }
}
