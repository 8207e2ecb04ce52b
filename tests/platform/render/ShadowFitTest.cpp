// Where the sun's shadow map is fitted: over what the camera can show a shadow on. A closed
// room hides the garden around it, so the map covers the room alone; an opening, a see-through
// wall or a camera outside bring the garden back in. Casters outside still throw shadows in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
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
#include "platform/ui/Screen.h"

using namespace eng;

namespace {

// The inside of the test room: 8 x 2.8 x 6 m, walls 0.2 m thick, like the job scenes' rooms.
const Vector3 kInMin{-4, 0, -3}, kInMax{4, 2.8f, 3};

class ShadowFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
    Screen::Reset();
    Screen::SetResolution(1280, 720);
    opaque_ = std::make_shared<Material>();
    glass_ = std::make_shared<Material>();
    glass_->renderMode = MaterialRenderMode::Transparent;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(50, 30, 0));
    sun->AddComponent<Light>();
    dir_ = sun->transform()->forward().Normalized();
    cam_ = GameObject::Create("Cam")->AddComponent<Camera>();
    cam_->transform()->SetPosition({0.5f, 1.6f, -1});
    cam_->transform()->SetRotation(Quaternion::Euler(10, 20, 0));
    quality_.shadows = true;
    quality_.shadowResolution = 1024;
    quality_.shadowDistance = 25;
  }
  void TearDown() override { Engine::Shutdown(); }

  MeshRenderer* Box(const char* name, Vector3 centre, Vector3 size, std::shared_ptr<Material> m = nullptr) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(centre);
    go->transform()->SetLocalScale(size);
    go->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Cube");
    auto* r = go->AddComponent<MeshRenderer>();
    r->materials.push_back(m ? m : opaque_);
    return r;
  }
  // Floor, four walls and a ceiling that casts no shadow (the sun comes in over the walls).
  // `doorway`: the north wall in two parts with a metre between them.
  void Room(bool doorway = false, std::shared_ptr<Material> north = nullptr) {
    Box("Floor", {0, -0.1f, 0}, {8, 0.2f, 6});
    if (doorway) {
      Box("WallNorthWest", {-2.35f, 1.4f, 3.1f}, {3.7f, 2.8f, 0.2f});
      Box("WallNorthEast", {2.35f, 1.4f, 3.1f}, {3.7f, 2.8f, 0.2f});
    } else {
      Box("WallNorth", {0, 1.4f, 3.1f}, {8.4f, 2.8f, 0.2f}, north);
    }
    Box("WallSouth", {0, 1.4f, -3.1f}, {8.4f, 2.8f, 0.2f});
    Box("WallEast", {4.1f, 1.4f, 0}, {0.2f, 2.8f, 6});
    Box("WallWest", {-4.1f, 1.4f, 0}, {0.2f, 2.8f, 6});
    Box("Ceiling", {0, 2.9f, 0}, {8.4f, 0.2f, 6.4f})->shadowCastingMode = ShadowCastingMode::Off;
    Box("Table", {1, 0.4f, 0.5f}, {1.5f, 0.8f, 0.8f});
  }
  MeshRenderer* Garden() { return Box("Ground", {0, -0.25f, 0}, {80, 0.1f, 80}); }

  const ShadowView& Fit() {
    builder_.Build(frame_, quality_);
    for (const CameraView& v : frame_.cameras)
      if (v.camera == cam_) return v.shadow;
    ADD_FAILURE() << "camera not in the frame";
    static ShadowView none;
    return none;
  }
  // The map's width and height in metres: the light's x and y rows of the projection are the
  // light's axes over half of each.
  static float Width(const ShadowView& s, int row) {
    const float* m = s.lightViewProj.m;
    return 2 / std::sqrt(m[row] * m[row] + m[4 + row] * m[4 + row] + m[8 + row] * m[8 + row]);
  }
  // The inside of the room along the light's axes, worked out here from the sun's direction.
  // `walls`: with the walls, floor and ceiling around it.
  Vector3 RoomInLight(bool walls = false) const {
    Quaternion inv = Quaternion::LookRotation(dir_, {0, 1, 0}).Inverse();
    const Vector3 t = walls ? Vector3{0.2f, 0.2f, 0.2f} : Vector3{};
    const Vector3 mn = kInMin - t, mx = kInMax + t;
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (int k = 0; k < 8; ++k) {
      Vector3 p = inv * Vector3{k & 1 ? mx.x : mn.x, k & 2 ? mx.y : mn.y, k & 4 ? mx.z : mn.z};
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return hi - lo;
  }
  bool Covers(const ShadowView& s, Vector3 mn, Vector3 mx) const {
    for (int k = 0; k < 8; ++k) {
      Vector3 p = s.lightViewProj.MultiplyPoint({k & 1 ? mx.x : mn.x, k & 2 ? mx.y : mn.y, k & 4 ? mx.z : mn.z});
      if (std::fabs(p.x) > 1 || std::fabs(p.y) > 1 || std::fabs(p.z) > 1) return false;
    }
    return true;
  }

  std::shared_ptr<Material> opaque_, glass_;
  Vector3 dir_;
  Camera* cam_ = nullptr;
  RenderQuality quality_;
  FrameBuilder builder_;
  FrameData frame_;
};

// The map spans the room (with the fit's grid and half-metre margins) where the garden is
// hidden: the inside of a closed room, the walls as well where the room is open but nothing
// beyond them takes a shadow. Where the garden can be seen the map spans the whole shadowed
// ball of 25 m.
TEST_F(ShadowFitTest, TheMapCoversTheRoomUnlessTheGardenCanBeSeen) {
  struct Case {
    const char* what;
    bool roomOnly;
  } cases[] = {
      {"a closed room on a wide ground", true},
      {"a doorway in the north wall", false},
      {"a glass north wall", false},
      {"the camera outside the closed room", false},
      {"a doorway, the ground on a layer the camera does not draw", true},
      {"a doorway, the ground takes no shadows", true},
      {"a doorway, the ground throws shadows only", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const std::string w = c.what;
    Room(w.find("doorway") != std::string::npos, w.find("glass") != std::string::npos ? glass_ : nullptr);
    MeshRenderer* ground = Garden();
    if (w.find("outside") != std::string::npos) cam_->transform()->SetPosition({0, 1.6f, -10});
    if (w.find("layer") != std::string::npos) {
      ground->gameObject()->layer = 5;
      cam_->cullingMask = LayerMask(~(1 << 5));
    }
    if (w.find("no shadows") != std::string::npos) ground->receiveShadows = false;
    if (w.find("shadows only") != std::string::npos) ground->shadowCastingMode = ShadowCastingMode::ShadowsOnly;
    const ShadowView& s = Fit();
    ASSERT_TRUE(s.on);
    // Whatever the fit, the inside of the room and what stands in it keep their shadows.
    EXPECT_TRUE(Covers(s, kInMin, kInMax));
    const Vector3 room = RoomInLight(w.find("doorway") != std::string::npos);
    if (c.roomOnly) {
      EXPECT_LE(Width(s, 0), room.x + 0.3f);
      EXPECT_LE(Width(s, 1), room.y + 0.3f);
      // Casters reach a little further towards the sun: the walls' tops.
      EXPECT_LE(s.depthRange, RoomInLight(true).z + 1.3f);
    } else {
      EXPECT_GT(Width(s, 0), 40.0f);
      EXPECT_GT(Width(s, 1), 40.0f);
    }
  }
}

// The sun comes in over the walls (the ceiling throws no shadow), so a caster outside between
// the sun and the room still darkens it: it is drawn into the map and lies inside its depth.
TEST_F(ShadowFitTest, ACasterOutsideTowardsTheSunStaysInTheMap) {
  Room();
  Garden();
  const Vector3 at = (kInMin + kInMax) * 0.5f - dir_ * 9.0f;  // above the ceiling, sunwards
  ASSERT_GT(at.y, 3.5f);
  MeshRenderer* outside = Box("Outside", at, {1, 1, 1});
  const ShadowView& s = Fit();
  ASSERT_TRUE(s.on);
  bool listed = false;
  for (uint32_t i : s.casters) listed |= frame_.objects[i].renderer == outside;
  EXPECT_TRUE(listed);
  EXPECT_TRUE(Covers(s, at - Vector3{0.5f, 0.5f, 0.5f}, at + Vector3{0.5f, 0.5f, 0.5f}));
  EXPECT_LE(Width(s, 0), RoomInLight().x + 0.3f);
  // The wide ground under the house reaches close to the sun only far outside the room's
  // square: it does not stretch the depth further towards the sun than the caster does.
  EXPECT_LE(s.depthRange, RoomInLight().z + 9.0f + 2.0f);
}

// Walking about the room keeps the fit, and with it the map; a warm frame allocates nothing.
TEST_F(ShadowFitTest, TheRoomsFitStaysWhileTheCameraWalksInIt) {
  Room();
  Garden();
  const ShadowView& first = Fit();
  ASSERT_TRUE(first.on);
  const uint64_t version = first.version;
  for (Vector3 p : {Vector3{-3.5f, 1.6f, -2.5f}, Vector3{3.5f, 0.5f, 2.5f}, Vector3{0, 2.5f, 0}}) {
    cam_->transform()->SetPosition(p);
    EXPECT_EQ(Fit().version, version) << p.x << " " << p.y << " " << p.z;
  }
  const int64_t before = AllocationCount::Total();
  for (int i = 0; i < 3; ++i) Fit();
  EXPECT_EQ(AllocationCount::Total() - before, 0);
}

}  // namespace
