// What a frame draws, worked out without a GPU: culling against the frustum and the culling
// mask, draw order, camera order, lights, shadow casters, outlines and the UI lists.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/AllocationCount.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Volume.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

using namespace eng;

namespace {

const float kTan30 = std::tan(30.0f * Mathf::Deg2Rad);

class FrameBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
    Screen::Reset();
    Screen::SetResolution(1280, 720);
    opaque_ = std::make_shared<Material>();
    glass_ = std::make_shared<Material>();
    glass_->renderMode = MaterialRenderMode::Transparent;
  }
  void TearDown() override { Engine::Shutdown(); }

  // A camera at the origin looking along +z (60 degrees vertically).
  Camera* MakeCamera(const char* name, float depth = 0) {
    auto* c = GameObject::Create(name)->AddComponent<Camera>();
    c->depth = depth;
    return c;
  }
  // A unit cube (or any mesh) centred at `p`.
  MeshRenderer* MakeBox(const char* name, Vector3 p, std::shared_ptr<Material> m = nullptr,
                        std::shared_ptr<Mesh> mesh = Mesh::Primitive("Cube")) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(p);
    go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    auto* r = go->AddComponent<MeshRenderer>();
    r->materials.push_back(m ? m : opaque_);
    return r;
  }
  FrameData& Build(RenderQuality q = {}) {
    builder_.Build(frame_, q);
    return frame_;
  }
  const CameraView& ViewOf(const Camera* c) {
    for (const CameraView& v : frame_.cameras)
      if (v.camera == c) return v;
    ADD_FAILURE() << "camera not in the frame";
    static CameraView none;
    return none;
  }
  std::vector<std::string> Names(const std::vector<DrawItem>& items) {
    std::vector<std::string> out;
    for (const DrawItem& it : items) out.push_back(frame_.objects[it.object].renderer->gameObject()->name);
    return out;
  }

  std::shared_ptr<Material> opaque_, glass_;
  FrameBuilder builder_;
  FrameData frame_;
};

// The cube's far bottom edge (z = 10.5, y = c - 0.5) is the last part to leave through the
// top plane y = z tan 30; its far face (z = c + 0.5) the last to leave through the far plane.
TEST_F(FrameBuilderTest, CullsAgainstTheFrustumJustInsideAndJustOutside) {
  Camera* cam = MakeCamera("Cam");
  cam->farClipPlane = 50;
  const float top = 10.5f * kTan30 + 0.5f;
  struct Case {
    const char* what;
    Vector3 at;
    bool drawn;
  } cases[] = {
      {"above, just inside", {0, top - 0.02f, 10}, true},
      {"above, just outside", {0, top + 0.02f, 10}, false},
      {"below, just inside", {0, -(top - 0.02f), 10}, true},
      {"below, just outside", {0, -(top + 0.02f), 10}, false},
      {"far, just inside", {0, 0, 50.48f}, true},
      {"far, just outside", {0, 0, 50.52f}, false},
      {"behind the camera", {0, 0, -2}, false},
  };
  for (const Case& c : cases) {
    MeshRenderer* r = MakeBox("Box", c.at);
    Build();
    ASSERT_EQ(frame_.cameras.size(), 1u);
    EXPECT_EQ(frame_.objects.size(), 1u) << c.what;  // gathered either way
    EXPECT_EQ(ViewOf(cam).opaque.size(), c.drawn ? 1u : 0u) << c.what;
    GameObject::DestroyImmediate(r->gameObject());
  }
}

TEST_F(FrameBuilderTest, OpaqueNearToFarTransparentFarToNear) {
  Camera* cam = MakeCamera("Cam");
  MakeBox("Mid", {0, 0, 10});
  MakeBox("Near", {0.5f, 0, 5});
  MakeBox("Far", {-0.5f, 0, 15});
  MakeBox("GlassNear", {0, 1, 6}, glass_);
  MakeBox("GlassFar", {0, -1, 20}, glass_);
  MakeBox("GlassMid", {1, 0, 12}, glass_);
  Build();
  const CameraView& v = ViewOf(cam);
  EXPECT_EQ(Names(v.opaque), (std::vector<std::string>{"Near", "Mid", "Far"}));
  EXPECT_EQ(Names(v.transparent), (std::vector<std::string>{"GlassFar", "GlassMid", "GlassNear"}));
  // Opaque keys are squared distances to the bounds' farthest corner, transparent ones to the
  // centre.
  EXPECT_NEAR(v.opaque[0].sortKey, 1 + 0.25f + 5.5f * 5.5f, 1e-3f);
  EXPECT_NEAR(v.transparent[2].sortKey, 1 + 36, 1e-3f);
}

// A floor under the camera has a nearer centre than what stands on it but lies behind it: drawn
// first, every pixel of it the box covers would be shaded twice. Transparent surfaces still go
// by their centres (a pane in front of a large one blends over it).
TEST_F(FrameBuilderTest, OpaqueOccludersComeBeforeTheFloorAndWallsAroundThem) {
  Camera* cam = MakeCamera("Cam");
  MeshRenderer* floor = MakeBox("Floor", {0, -1, 8});
  floor->transform()->SetLocalScale({20, 0.2f, 20});
  MeshRenderer* wall = MakeBox("Wall", {0, 0, 18.5f});
  wall->transform()->SetLocalScale({20, 6, 0.2f});
  MakeBox("Box", {0, 0, 9});
  MakeBox("Chair", {1.5f, -0.4f, 6});
  MeshRenderer* bigGlass = MakeBox("BigGlass", {0, 0, 7}, glass_);
  bigGlass->transform()->SetLocalScale({20, 6, 0.1f});
  MakeBox("SmallGlass", {0, 0, 8.5f}, glass_);
  Build();
  const CameraView& v = ViewOf(cam);
  EXPECT_EQ(Names(v.opaque), (std::vector<std::string>{"Chair", "Box", "Floor", "Wall"}));
  EXPECT_EQ(Names(v.transparent), (std::vector<std::string>{"SmallGlass", "BigGlass"}));
}

TEST_F(FrameBuilderTest, CamerasRenderTargetsFirstThenScreenInDepthOrder) {
  Camera* front = MakeCamera("Front", 2);
  Camera* back = MakeCamera("Back", -1);
  Camera* mirror = MakeCamera("Mirror", 5);
  auto rt = std::make_shared<RenderTexture>(64, 64);
  mirror->targetTexture = rt.get();
  Camera* off = MakeCamera("Off", 0);
  off->SetEnabled(false);
  Build();
  ASSERT_EQ(frame_.cameras.size(), 3u);
  EXPECT_EQ(frame_.cameras[0].camera, mirror);
  EXPECT_EQ(frame_.cameras[0].target, rt.get());
  EXPECT_EQ(frame_.cameras[1].camera, back);
  EXPECT_EQ(frame_.cameras[2].camera, front);
  EXPECT_EQ(frame_.cameras[2].target, nullptr);
  EXPECT_TRUE(frame_.anyScreenCamera);

  front->SetEnabled(false);
  back->SetEnabled(false);
  Build();
  ASSERT_EQ(frame_.cameras.size(), 1u);
  EXPECT_FALSE(frame_.anyScreenCamera);  // the back-end clears the screen to black
}

TEST_F(FrameBuilderTest, DrawCountsPerCameraFollowMasksAndSwitches) {
  Camera* all = MakeCamera("All");
  Camera* world = MakeCamera("WorldOnly", 1);
  world->cullingMask = LayerMask(1 << 0);
  auto twoParts = std::make_shared<Mesh>(*Mesh::Primitive("Cube"));
  twoParts->submeshes.push_back(twoParts->submeshes[0]);
  MeshRenderer* two = MakeBox("TwoParts", {0, 0, 8}, nullptr, twoParts);
  two->materials.push_back(glass_);  // part 2 is see-through
  MeshRenderer* ui = MakeBox("OnLayer5", {1, 0, 8});
  ui->gameObject()->layer = 5;
  MeshRenderer* off = MakeBox("Disabled", {-1, 0, 8});
  off->SetEnabled(false);
  MeshRenderer* hidden = MakeBox("Inactive", {-1, 1, 8});
  hidden->gameObject()->SetActive(false);
  MeshRenderer* shadowOnly = MakeBox("ShadowOnly", {0, 1, 8});
  shadowOnly->shadowCastingMode = ShadowCastingMode::ShadowsOnly;
  auto empty = std::make_shared<Mesh>();
  MakeBox("NoVertices", {0, -1, 8}, nullptr, empty);

  Build();
  EXPECT_EQ(frame_.objects.size(), 3u);  // TwoParts, OnLayer5, ShadowOnly
  const CameraView& a = ViewOf(all);
  EXPECT_EQ(Names(a.opaque), (std::vector<std::string>{"TwoParts", "OnLayer5"}));
  EXPECT_EQ(Names(a.transparent), (std::vector<std::string>{"TwoParts"}));
  EXPECT_EQ(a.transparent[0].submesh, 1);
  const CameraView& w = ViewOf(world);
  EXPECT_EQ(Names(w.opaque), (std::vector<std::string>{"TwoParts"}));
  EXPECT_EQ(w.transparent.size(), 1u);

  off->SetEnabled(true);
  Build();
  EXPECT_EQ(ViewOf(all).opaque.size(), 3u);
}

TEST_F(FrameBuilderTest, ShadowCastersAndTheNearestFourPointLights) {
  Camera* cam = MakeCamera("Cam");
  GameObject* sunGo = GameObject::Create("Sun");
  sunGo->transform()->SetRotation(Quaternion::Euler(90, 0, 0));  // straight down
  Light* sun = sunGo->AddComponent<Light>();
  sun->intensity = 2;
  MeshRenderer* caster = MakeBox("Caster", {0, 0, 8});
  MeshRenderer* noShadow = MakeBox("NoShadow", {1, 0, 8});
  noShadow->shadowCastingMode = ShadowCastingMode::Off;
  MeshRenderer* shadowOnly = MakeBox("ShadowOnly", {-1, 0, 8});
  shadowOnly->shadowCastingMode = ShadowCastingMode::ShadowsOnly;
  MakeBox("Floor", {0, -2, 8})->gameObject()->transform()->SetLocalScale({10, 0.1f, 10});
  for (int i = 0; i < 6; ++i) {
    GameObject* go = GameObject::Create("Point");
    go->transform()->SetPosition({0, 0, 2.0f * (6 - i)});  // enabled far to near
    Light* l = go->AddComponent<Light>();
    l->type = LightType::Point;
    l->intensity = i == 5 ? 0 : 1;  // the nearest gives no light
  }

  RenderQuality q;
  q.shadows = false;
  Build(q);
  EXPECT_FALSE(ViewOf(cam).shadow.on);
  q.shadows = true;
  Build(q);
  const CameraView& v = ViewOf(cam);
  ASSERT_TRUE(v.shadow.on);
  std::vector<std::string> casters;
  for (uint32_t i : v.shadow.casters) casters.push_back(frame_.objects[i].renderer->gameObject()->name);
  EXPECT_EQ(casters, (std::vector<std::string>{"Caster", "ShadowOnly", "Floor"}));
  EXPECT_EQ(Names(v.opaque).size(), 3u);  // shadow-only is not drawn
  EXPECT_TRUE(frame_.haveSun);
  EXPECT_NEAR(frame_.sunToward.y, 1, 1e-4f);
  EXPECT_NEAR(frame_.sunColor.r, 2, 1e-5f);
  ASSERT_EQ(v.pointCount, 4);
  const float want[] = {4, 6, 8, 10};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(v.points[i].position.z, want[i], 1e-4f) << i;

  sun->SetEnabled(false);
  Build(q);
  EXPECT_FALSE(frame_.haveSun);
  EXPECT_FALSE(ViewOf(cam).shadow.on);
}

// A point light gives nothing past its range, so a draw is told only of the lights whose range
// reaches into its object's bounds. The unit box's nearest face is 1.5 from each light.
TEST_F(FrameBuilderTest, EachDrawKnowsThePointLightsThatReachItsObject) {
  Camera* cam = MakeCamera("Cam");
  MakeBox("Box", {0, 0, 8});
  MakeBox("FarBox", {0, 0, 30});
  auto point = [](Vector3 at, float range) {
    GameObject* go = GameObject::Create("Point");
    go->transform()->SetPosition(at);
    Light* l = go->AddComponent<Light>();
    l->type = LightType::Point;
    l->range = range;
    return l;
  };
  Light* side = point({2, 0, 8}, 1.45f);   // nearest to the camera: slot 0
  Light* above = point({0, 2, 8.2f}, 1.55f);  // slot 1
  Build();
  const CameraView& v = ViewOf(cam);
  ASSERT_EQ(v.pointCount, 2);
  ASSERT_NEAR(v.points[0].position.x, 2, 1e-5f);
  ASSERT_EQ(Names(v.opaque), (std::vector<std::string>{"Box", "FarBox"}));
  EXPECT_EQ(v.opaque[0].pointLights, 0b10);  // the side light stops just short
  EXPECT_EQ(v.opaque[1].pointLights, 0);

  side->range = 1.55f;
  above->range = 1.45f;
  Build();
  EXPECT_EQ(ViewOf(cam).opaque[0].pointLights, 0b01);
  above->range = 40;  // reaches the far box too
  Build();
  EXPECT_EQ(ViewOf(cam).opaque[0].pointLights, 0b11);
  EXPECT_EQ(ViewOf(cam).opaque[1].pointLights, 0b10);
}

// The map is kept (same version) while nothing it shows changed, and drawn again (a new
// version) after each change of the light's volume, the casters or their meshes and poses.
TEST_F(FrameBuilderTest, ShadowMapIsKeptUntilWhatItShowsChanges) {
  struct Case {
    const char* what;
    bool redraw;
  } cases[] = {
      {"nothing", false},
      {"the camera turns", false},
      {"the camera moves 2 cm", false},
      {"a box that throws no shadow moves", false},
      {"a caster's material changes colour", false},
      // The map's texels are 53.2 m / 1024 = 5.2 mm here: under a sixteenth of one is no move.
      {"a caster trembles by 1 mm", false},
      {"a caster trembles by a thousandth of a degree", false},
      {"a caster moves 5 mm", true},
      {"a caster turns", true},
      {"a new caster", true},
      {"a caster is disabled", true},
      {"a caster's object is deactivated", true},
      {"a caster's mesh changes", true},
      {"a caster gets a copy of its mesh", true},
      {"a caster stops throwing shadows", true},
      {"the sun turns by a tenth of a degree", true},
      {"the map's resolution changes", true},
      {"the shadow distance changes", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
    Camera* cam = MakeCamera("Cam");
    cam->transform()->SetPosition({0, 1.6f, 0});
    GameObject* sunGo = GameObject::Create("Sun");
    sunGo->transform()->SetRotation(Quaternion::Euler(50, 30, 0));
    sunGo->AddComponent<Light>();
    // A wide floor: the view's shadowed part, not the room, decides the volume.
    MakeBox("Floor", {0, -0.05f, 0})->transform()->SetLocalScale({400, 0.1f, 400});
    auto mesh = std::make_shared<Mesh>(*Mesh::Primitive("Cube"));
    MeshRenderer* caster = MakeBox("Caster", {0, 0.5f, 4}, std::make_shared<Material>(), mesh);
    MeshRenderer* plain = MakeBox("NoShadow", {1, 0.5f, 4});
    plain->shadowCastingMode = ShadowCastingMode::Off;
    RenderQuality q;
    q.shadows = true;
    q.shadowResolution = 1024;
    q.shadowDistance = 25;
    Build(q);
    const uint64_t before = ViewOf(cam).shadow.version;
    ASSERT_TRUE(ViewOf(cam).shadow.on);
    ASSERT_NE(before, 0u);

    std::string w = c.what;
    if (w == "the camera turns") cam->transform()->SetRotation(Quaternion::Euler(20, 140, 0));
    if (w == "the camera moves 2 cm") cam->transform()->SetPosition({0.02f, 1.6f, 0});
    if (w == "a box that throws no shadow moves") plain->transform()->SetPosition({1.5f, 0.5f, 4});
    if (w == "a caster's material changes colour") caster->materials[0]->color = Color(1, 0, 0, 1);
    if (w == "a caster trembles by 1 mm") caster->transform()->SetPosition({0.001f, 0.5f, 4});
    if (w == "a caster trembles by a thousandth of a degree")
      caster->transform()->SetRotation(Quaternion::Euler(0.001f, 0, 0.001f));
    if (w == "a caster moves 5 mm") caster->transform()->SetPosition({0.005f, 0.5f, 4});
    if (w == "a caster turns") caster->transform()->SetRotation(Quaternion::Euler(0, 10, 0));
    if (w == "a new caster") MakeBox("New", {-2, 0.5f, 5});
    if (w == "a caster is disabled") caster->SetEnabled(false);
    if (w == "a caster's object is deactivated") caster->gameObject()->SetActive(false);
    if (w == "a caster's mesh changes") {
      for (Vector3& v : mesh->vertices) v.y *= 2;
      ++mesh->version;
    }
    if (w == "a caster gets a copy of its mesh") {
      auto copy = std::make_shared<Mesh>(*mesh);
      for (Vector3& v : copy->vertices) v.x *= 3;  // same version number, other shape
      caster->GetComponent<MeshFilter>()->mesh = copy;
      mesh.reset();  // the old one may go, and a new one may take its address
    }
    if (w == "a caster stops throwing shadows") caster->shadowCastingMode = ShadowCastingMode::Off;
    if (w == "the sun turns by a tenth of a degree") sunGo->transform()->SetRotation(Quaternion::Euler(50.1f, 30, 0));
    if (w == "the map's resolution changes") q.shadowResolution = 2048;
    if (w == "the shadow distance changes") q.shadowDistance = 40;
    Build(q);
    const ShadowView& after = ViewOf(cam).shadow;
    ASSERT_TRUE(after.on);
    EXPECT_NE(after.version, 0u);
    EXPECT_EQ(after.version != before, c.redraw);
    // The next unchanged frame keeps what this one has.
    const uint64_t kept = after.version;
    Build(q);
    EXPECT_EQ(ViewOf(cam).shadow.version, kept);
  }
}

// Small moves are measured from where the map last drew the caster, so they cannot add up: a
// caster creeping 1 mm a frame is drawn again once it is more than a sixteenth of a texel
// (3.25 mm here) from there, and then only over the texels it covered and covers.
TEST_F(FrameBuilderTest, ACreepingCasterIsDrawnAgainOnceItHasMovedFarEnough) {
  Camera* cam = MakeCamera("Cam");
  cam->transform()->SetPosition({0, 1.6f, 0});
  GameObject* sunGo = GameObject::Create("Sun");
  sunGo->transform()->SetRotation(Quaternion::Euler(50, 30, 0));
  sunGo->AddComponent<Light>();
  MakeBox("Floor", {0, -0.05f, 0})->transform()->SetLocalScale({400, 0.1f, 400});
  MeshRenderer* caster = MakeBox("Caster", {0, 0.5f, 4});
  RenderQuality q;
  q.shadows = true;
  q.shadowResolution = 1024;
  q.shadowDistance = 25;
  Build(q);
  uint64_t version = ViewOf(cam).shadow.version;
  ASSERT_NE(version, 0u);
  std::vector<int> redrawnAt;
  for (int mm = 1; mm <= 8; ++mm) {
    caster->transform()->SetPosition({mm * 0.001f, 0.5f, 4});
    Build(q);
    const ShadowView& s = ViewOf(cam).shadow;
    if (s.version != version) {
      redrawnAt.push_back(mm);
      EXPECT_EQ(s.updates, version) << "only the caster's part is drawn again";
      version = s.version;
    }
  }
  // Past 3.25 mm from 0 at 4 mm, then past 3.25 mm from 4 mm at 8 mm.
  EXPECT_EQ(redrawnAt, (std::vector<int>{4, 8}));
}

// Walking and looking round: the map still holds every point within the shadow distance of the
// camera, and is drawn again only now and then, not on every step or turn.
TEST_F(FrameBuilderTest, ShadowVolumeHoldsTheViewAndStaysWhileTheCameraTurnsOrWalks) {
  Camera* cam = MakeCamera("Cam");
  GameObject* sunGo = GameObject::Create("Sun");
  sunGo->transform()->SetRotation(Quaternion::Euler(50, 30, 0));
  sunGo->AddComponent<Light>();
  MakeBox("Floor", {0, -0.05f, 0})->transform()->SetLocalScale({400, 0.1f, 400});
  MakeBox("Caster", {0, 0.5f, 4});
  RenderQuality q;
  q.shadows = true;
  q.shadowResolution = 1024;
  q.shadowDistance = 25;
  // Light-space axes, to probe the edge of the ball around the camera.
  Vector3 dir = sunGo->transform()->forward().Normalized();
  Quaternion lq = Quaternion::LookRotation(dir, {0, 1, 0});
  Vector3 lx = lq * Vector3{1, 0, 0}, ly = lq * Vector3{0, 1, 0};
  auto inside = [&](const Matrix4x4& vp, Vector3 p) {
    Vector3 s = vp.MultiplyPoint(p);
    return s.x >= -1 && s.x <= 1 && s.y >= -1 && s.y <= 1;
  };
  std::set<uint64_t> versions;
  int steps = 0;
  for (float z = 0; z <= 10.0f; z += 0.01f, ++steps) {  // 10 m in 1 cm steps, looking about
    Vector3 at{z * 0.6f, 1.6f, z * 0.8f};
    cam->transform()->SetPosition(at);
    cam->transform()->SetRotation(Quaternion::Euler(10 * std::sin(z * 7), z * 90, 0));
    Build(q);
    const ShadowView& s = ViewOf(cam).shadow;
    ASSERT_TRUE(s.on);
    versions.insert(s.version);
    for (Vector3 d : {lx, -lx, ly, -ly})
      ASSERT_TRUE(inside(s.lightViewProj, at + d * 24.9f)) << "at z " << z;
  }
  // A new map per eighth of the distance walked along each light axis at most (about 3 m here),
  // where drawing it every frame would give one per step.
  EXPECT_GT(versions.size(), 1u);
  EXPECT_LE(versions.size(), 15u) << "of " << steps << " frames";
}

// A moved caster: the map is brought up to date only over the texels it covered and covers,
// with just the casters there; a new caster or a turning sun draw it whole.
TEST_F(FrameBuilderTest, MovedCasterRedrawsOnlyWhereItWasAndIs) {
  Camera* cam = MakeCamera("Cam");
  cam->transform()->SetPosition({0, 1.6f, 0});
  GameObject* sunGo = GameObject::Create("Sun");
  sunGo->transform()->SetRotation(Quaternion::Euler(50, 30, 0));
  sunGo->AddComponent<Light>();
  MeshRenderer* floor = MakeBox("Floor", {0, -0.05f, 0});
  floor->transform()->SetLocalScale({400, 0.1f, 400});
  MeshRenderer* ball = MakeBox("Ball", {0, 0.5f, 4});
  MeshRenderer* far = MakeBox("Far", {-12, 0.5f, 8});
  RenderQuality q;
  q.shadows = true;
  q.shadowResolution = 1024;
  q.shadowDistance = 25;
  Build(q);
  const uint64_t before = ViewOf(cam).shadow.version;
  const Matrix4x4 vp = ViewOf(cam).shadow.lightViewProj;
  ball->transform()->SetPosition({0.3f, 0.5f, 4.2f});
  Build(q);
  const ShadowView& s = ViewOf(cam).shadow;
  ASSERT_NE(s.version, before);
  ASSERT_EQ(s.updates, before);
  ASSERT_EQ(s.lightViewProj.m[0], vp.m[0]);  // the same volume, else nothing could be kept
  // Every corner of the cube, where it was and where it is, lies in the dirty texels.
  for (Vector3 at : {Vector3{0, 0.5f, 4}, Vector3{0.3f, 0.5f, 4.2f}})
    for (int i = 0; i < 8; ++i) {
      Vector3 p = at + Vector3{i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
      Vector3 c = vp.MultiplyPoint(p);
      float tx = (c.x * 0.5f + 0.5f) * 1024, ty = (c.y * 0.5f + 0.5f) * 1024;
      EXPECT_GE(tx, s.dirty[0]) << i;
      EXPECT_LE(tx, s.dirty[2]) << i;
      EXPECT_GE(ty, s.dirty[1]) << i;
      EXPECT_LE(ty, s.dirty[3]) << i;
    }
  EXPECT_LT((s.dirty[2] - s.dirty[0]) * (s.dirty[3] - s.dirty[1]), 1024 * 1024 / 50);
  std::vector<std::string> drawn;
  for (uint32_t i : s.dirtyCasters) drawn.push_back(frame_.objects[i].renderer->gameObject()->name);
  EXPECT_EQ(drawn, (std::vector<std::string>{"Floor", "Ball"}));
  (void)far;

  MakeBox("New", {2, 0.5f, 5});
  Build(q);
  EXPECT_EQ(ViewOf(cam).shadow.updates, 0u);
  Build(q);
  sunGo->transform()->SetRotation(Quaternion::Euler(51, 30, 0));
  Build(q);
  EXPECT_EQ(ViewOf(cam).shadow.updates, 0u);
}

TEST_F(FrameBuilderTest, CamerasWithTheSameShadowVolumeShareOneMap) {
  Camera* a = MakeCamera("A");
  Camera* b = MakeCamera("B", 1);
  b->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // looking elsewhere from the same place
  GameObject* sunGo = GameObject::Create("Sun");
  sunGo->transform()->SetRotation(Quaternion::Euler(50, 30, 0));
  sunGo->AddComponent<Light>();
  MakeBox("Floor", {0, -0.05f, 0})->transform()->SetLocalScale({400, 0.1f, 400});
  MakeBox("Caster", {0, 0.5f, 4});
  RenderQuality q;
  q.shadows = true;
  Build(q);
  EXPECT_NE(ViewOf(a).shadow.version, 0u);
  EXPECT_EQ(ViewOf(a).shadow.version, ViewOf(b).shadow.version);
  b->transform()->SetPosition({0, 0, 30});  // far off: a map of its own
  Build(q);
  EXPECT_NE(ViewOf(a).shadow.version, ViewOf(b).shadow.version);
}

TEST_F(FrameBuilderTest, OutlinesCoverTheVisibleMeshesUnderTheOutlinedObject) {
  Camera* cam = MakeCamera("Cam");
  MeshRenderer* body = MakeBox("Body", {0, 0, 8});
  MeshRenderer* lid = MakeBox("Lid", {0, 1, 8});
  lid->transform()->SetParent(body->transform());
  MeshRenderer* away = MakeBox("Away", {0, 0, -8});
  away->transform()->SetParent(body->transform());
  MakeBox("Other", {2, 0, 8});
  auto* ol = body->gameObject()->AddComponent<Outline>();
  Build();
  std::vector<std::string> names;
  for (const OutlineItem& o : ViewOf(cam).outlines) {
    EXPECT_EQ(o.outline, ol);
    names.push_back(frame_.objects[o.object].renderer->gameObject()->name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Body", "Lid"}));
  ol->outlineWidth = 0;
  Build();
  EXPECT_TRUE(ViewOf(cam).outlines.empty());
}

// The screen canvases' list goes to the back-end whole, drawn after every camera: lower
// sorting orders first.
TEST_F(FrameBuilderTest, ScreenCanvasesInSortOrder) {
  MakeCamera("Cam");
  auto canvas = [](const char* name, int order, Color c) {
    GameObject* go = GameObject::CreateWith<RectTransform>(name);
    go->AddComponent<Canvas>()->sortingOrder = order;
    GameObject* img = GameObject::CreateWith<RectTransform>("Image");
    img->transform()->SetParent(go->transform(), false);
    img->AddComponent<Image>()->color = c;
  };
  canvas("Top", 3, Color(1, 0, 0, 1));
  canvas("Bottom", -2, Color(0, 0, 1, 1));
  Build();
  ASSERT_FALSE(frame_.screenUi.empty());
  EXPECT_TRUE(frame_.worldCanvases.empty());
  const UiVertex& first = frame_.screenUi.vertices.front();
  const UiVertex& last = frame_.screenUi.vertices.back();
  EXPECT_EQ(first.b, 255);
  EXPECT_EQ(first.r, 0);
  EXPECT_EQ(last.r, 255);
  EXPECT_EQ(last.b, 0);
}

// A window builds every frame: once the lists have grown, a frame with several cameras, graded
// volumes, shadows and a best-fit label takes nothing from the heap.
TEST_F(FrameBuilderTest, AWarmFrameAllocatesNothing) {
  MakeCamera("Main", 1);
  MakeCamera("Back", -1);
  Camera* mirror = MakeCamera("Mirror", 3);
  auto rt = std::make_shared<RenderTexture>(64, 64);
  mirror->targetTexture = rt.get();
  for (int i = 0; i < 3; ++i) {
    Volume* v = GameObject::Create("Volume")->AddComponent<Volume>();
    v->priority = static_cast<float>(2 - i);
    v->weight = 0.5f;
  }
  GameObject* sun = GameObject::Create("Sun");
  sun->transform()->SetRotation(Quaternion::Euler(50, 0, 0));
  sun->AddComponent<Light>();
  for (int i = 0; i < 6; ++i) MakeBox("Box", {float(i) - 3, 0, 8});
  GameObject* canvas = GameObject::CreateWith<RectTransform>("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* label = GameObject::CreateWith<RectTransform>("Label");
  label->transform()->SetParent(canvas->transform(), false);
  static_cast<RectTransform*>(label->transform())->SetSizeDelta({300, 40});
  Text* text = label->AddComponent<Text>();
  text->resizeTextForBestFit = true;
  text->SetText("1- Collect Trash In The Dustbin");
  RenderQuality high;
  high.shadows = true;
  for (int i = 0; i < 3; ++i) Build(high);
  ASSERT_EQ(frame_.cameras.size(), 3u);
  ASSERT_FALSE(frame_.screenUi.empty());
  const int64_t before = AllocationCount::Total();
  for (int i = 0; i < 5; ++i) Build(high);
  EXPECT_EQ(AllocationCount::Total() - before, 0);
}

}  // namespace
