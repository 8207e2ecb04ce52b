// Surfaces are shaded by programs made per feature set: per number of point lights that reach
// them (each count must add up every light it was given, and no light beyond them) and per fog
// mode (each mode its own curve).
#include <cmath>
#include <string>
#include <vector>

#include "RenderTestSupport.h"

namespace rendertest {
namespace {

// One light straight in front of a white face, 0.5 from it, range 2: attenuation
// (1 - 0.5 / 2)^2 = 0.5625, facing 1, so colour 0.3 gives 0.16875 per channel.
constexpr float kOneLight = 0.3f * 0.5625f;

Light* Point(Vector3 at, float range = 2) {
  GameObject* go = GameObject::Create("Point");
  go->transform()->SetPosition(at);
  Light* l = go->AddComponent<Light>();
  l->type = LightType::Point;
  l->color = Color(0.3f, 0.3f, 0.3f, 1);
  l->intensity = 1;
  l->range = range;
  return l;
}

// Mean red of the 3 x 3 pixels around (x, y), top-left origin.
float RedAround(const Frame& f, int x, int y) {
  float s = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) s += f.At(x + dx, y + dy).r;
  return s / 9;
}

class SurfaceVariants : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    RenderSettings::ambientLight = Color(0, 0, 0, 1);  // no sun either: the point lights alone
    Camera* cam = MakeCamera({0, 0, -6}, {0, 0, 0});
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(0, 0, 0, 1);
  }
};

TEST_F(SurfaceVariants, EachCountAddsEveryLightThatReaches) {
  struct Case {
    int lights;     // all at one spot in front of the box's face
    float expected;
  };
  const Case cases[] = {
      {0, 0}, {1, kOneLight}, {2, 2 * kOneLight}, {3, 3 * kOneLight}, {4, 4 * kOneLight},
      {5, 4 * kOneLight},  // only the four nearest the camera are used
  };
  for (int level : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("level " + std::to_string(level) + ", " + std::to_string(c.lights) + " lights");
      SetUp();
      QualitySettings::SetQualityLevel(level);
      Box("Box", {0, 0, 0}, {1, 1, 1}, Material::FromColor({1, 1, 1}));
      for (int i = 0; i < c.lights; ++i) Point({0, 0, -1});
      Frame f = Render();
      EXPECT_NEAR(RedAround(f, kW / 2, kH / 2), c.expected, 0.02f);
    }
  }
}

// Neighbouring objects reached by different numbers of lights in one frame: each gets its own
// lights, none of the other's.
TEST_F(SurfaceVariants, ObjectsReachedByDifferentCountsInOneFrame) {
  QualitySettings::SetQualityLevel(1);
  Box("Left", {-1.5f, 0, 0}, {1, 1, 1}, Material::FromColor({1, 1, 1}));
  Box("Middle", {0, 0, 0}, {1, 1, 1}, Material::FromColor({1, 1, 1}));
  Box("Right", {1.5f, 0, 0}, {1, 1, 1}, Material::FromColor({1, 1, 1}));
  // Range 1.05: a light 0.5 in front of one face does not reach the box beside it (1.12 away).
  Point({-1.5f, 0, -1}, 1.05f);
  for (int i = 0; i < 3; ++i) Point({1.5f, 0, -1}, 1.05f);
  const float one = 0.3f * (1 - 0.5f / 1.05f) * (1 - 0.5f / 1.05f);
  Frame f = Render();
  // Where the boxes' face centres land (the middle one is the frame's centre); found from
  // the projection: 1.5 to the side at 5.5 in front, 60 degrees of view over 180 rows.
  const float half = std::tan(30 * Mathf::Deg2Rad) * 5.5f;
  const int dx = static_cast<int>(std::lround(1.5f / half * kH / 2));
  EXPECT_NEAR(RedAround(f, kW / 2 - dx, kH / 2), one, 0.02f);
  EXPECT_NEAR(RedAround(f, kW / 2, kH / 2), 0, 0.01f);
  EXPECT_NEAR(RedAround(f, kW / 2 + dx, kH / 2), 3 * one, 0.02f);
}

// A face straight ahead at distance 6, fog colour black: what is left is the fog's factor
// (linear from 2 to 10: 0.5; exp at density 0.1: e^-0.6; exp2: e^-0.36) times the surface's
// own colour (unlit white 1; lit by white ambient alone, facing sideways: 0.85).
TEST_F(SurfaceVariants, EachFogModeFadesByItsOwnCurve) {
  struct Case {
    const char* name;
    bool fog;
    FogMode mode;
    float factor;
  };
  const Case cases[] = {
      {"none", false, FogMode::Linear, 1},
      {"linear", true, FogMode::Linear, 0.5f},
      {"exponential", true, FogMode::Exponential, std::exp(-0.6f)},
      {"exponential squared", true, FogMode::ExponentialSquared, std::exp(-0.36f)},
  };
  for (int level : {0, 1}) {
    for (const char* shader : {"Unlit", "Standard"}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + shader + ", level " + std::to_string(level));
        SetUp();
        QualitySettings::SetQualityLevel(level);
        const bool lit = std::string(shader) == "Standard";
        if (lit) RenderSettings::ambientLight = Color(1, 1, 1, 1);
        RenderSettings::fog = c.fog;
        RenderSettings::fogMode = c.mode;
        RenderSettings::fogColor = Color(0, 0, 0, 1);
        RenderSettings::fogStartDistance = 2;
        RenderSettings::fogEndDistance = 10;
        RenderSettings::fogDensity = 0.1f;
        // The box's near face at z = 0 is 6 from the camera at z = -6.
        Box("Box", {0, 0, 0.5f}, {2, 2, 1}, Material::FromColor({1, 1, 1}, shader));
        Frame f = Render();
        EXPECT_NEAR(RedAround(f, kW / 2, kH / 2), c.factor * (lit ? 0.85f : 1.0f), 0.015f);
      }
    }
  }
}

}  // namespace
}  // namespace rendertest
