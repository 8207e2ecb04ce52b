/*
 * Checks how a camera maps between world, viewport and screen, and how the main and current
 * cameras are chosen. Points go to the screen and back, and also along a ray, for several poses;
 * other expected values follow from a 90 degree view, where the half height equals the depth. The
 * fixture starts with an empty scene and the UI installed, and the size a camera maps to comes
 * from the screen unless it has a target texture.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiInstall.h"

using namespace eng;

namespace {

struct CameraFixture : ::testing::Test {
  void SetUp() override {
    Engine::Shutdown();
    ui::Install();
    SceneManager::CreateEmptyScene("Test");
  }
  void TearDown() override { Engine::Shutdown(); }
  static Camera* MakeCamera(const char* name, Vector3 pos, Vector3 euler) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    go->transform()->SetEulerAngles(euler);
    return go->AddComponent<Camera>();
  }
};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct Pose {
  Vector3 pos, euler;
  bool ortho;
};

}  // namespace

TEST_F(CameraFixture, WorldToScreenAndScreenToRayRoundTrip) {
  // The poses add pitch and yaw, then roll, and end with an orthographic camera, so that a mistake
  // in one axis or projection cannot hide behind the plain first pose.
  const Pose poses[] = {{{0, 0, 0}, {0, 0, 0}, false},
                        {{3, 1.7f, -4}, {20, -35, 0}, false},
                        {{-2, 5, 8}, {60, 170, 10}, false},
                        {{1, 2, 3}, {10, 45, 0}, true}};
  const Vector3 offsets[] = {{0, 0, 5}, {1.5f, -0.7f, 9}, {-3, 2, 30}};
  for (const Pose& p : poses) {
    Camera* cam = MakeCamera("Cam", p.pos, p.euler);
    cam->orthographic = p.ortho;
    for (Vector3 o : offsets) {
      // A point in front of the camera, expressed through the camera's own axes.
      Vector3 world = cam->transform()->TransformPoint(o);
      Vector3 s = cam->WorldToScreenPoint(world);
      // The z of a screen point is the depth in front of the camera, which ScreenToWorldPoint
      // needs to find the way back.
      EXPECT_NEAR(s.z, o.z, 1e-3f);
      ExpectNear(cam->ScreenToWorldPoint(s), world, 2e-3f);
      Ray r = cam->ScreenPointToRay(s);
      // The world point lies on the ray through its screen point.
      Vector3 toPoint = world - r.origin;
      // Projecting onto the ray makes no assumption about where it starts, which matters for the
      // orthographic camera. The direction must have length 1 for this to be a distance.
      float along = Vector3::Dot(toPoint, r.direction);
      ExpectNear(r.GetPoint(along), world, 2e-3f);
      EXPECT_GT(along, 0);
      EXPECT_NEAR(r.direction.Magnitude(), 1, 1e-5f);
    }
    GameObject::DestroyImmediate(cam->gameObject());
  }
}

TEST_F(CameraFixture, ScreenMappingFollowsFieldOfViewAspectAndTarget) {
  Camera* cam = MakeCamera("Cam", {0, 0, 0}, {0, 0, 0});
  cam->fieldOfView = 90;
  EXPECT_NEAR(cam->aspect(), 1280.0f / 720.0f, 1e-5f);
  // Straight ahead is the centre; at 45 degrees up (half of a 90 degree view) the top edge.
  Vector3 c = cam->WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(c.x, 640, 1e-3f);
  EXPECT_NEAR(c.y, 360, 1e-3f);
  // Half of 90 degrees has tangent 1, so at depth 10 the top edge is at height 10. Screen y grows
  // upwards, which puts it at 720.
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 10, 10}).y, 720, 1e-2f);
  ExpectNear(cam->ViewportToWorldPoint({0.5f, 1, 4}), {0, 4, 4});
  // Behind the camera: negative depth.
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -3}).z, 0);
  ExpectNear(cam->forward(), {0, 0, 1});

  Screen::SetResolution(720, 1280);
  EXPECT_NEAR(cam->aspect(), 720.0f / 1280.0f, 1e-5f);
  Texture target(512, 256);
  cam->targetTexture = &target;
  // A target texture takes the place of the screen size: 512 / 256 is 2, and the centre moves to x
  // 256.
  EXPECT_NEAR(cam->aspect(), 2, 1e-5f);
  EXPECT_EQ(cam->pixelWidth(), 512);
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 10}).x, 256, 1e-3f);

  // The projection matrix agrees with the point mapping.
  cam->targetTexture = nullptr;
  Vector3 w{1, -2, 7};
  Vector3 ndc = (cam->projectionMatrix() * cam->worldToCameraMatrix()).MultiplyPoint(w);
  Vector3 v = cam->WorldToViewportPoint(w);
  // Normalized device coordinates run from -1 to 1 and the viewport from 0 to 1, hence the shift
  // and the halving.
  EXPECT_NEAR((ndc.x + 1) / 2, v.x, 1e-4f);
  EXPECT_NEAR((ndc.y + 1) / 2, v.y, 1e-4f);
}

TEST_F(CameraFixture, MainIsTheFirstEnabledTaggedCameraAndCurrentFallsBackToIt) {
  Camera* other = MakeCamera("Overlay", {}, {});
  // A camera without the tag never counts as main, even when it is the only one.
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* a = MakeCamera("A", {}, {});
  a->gameObject()->tag = "MainCamera";
  Camera* b = MakeCamera("B", {}, {});
  b->gameObject()->tag = "MainCamera";
  EXPECT_EQ(Camera::main(), a);
  a->SetEnabled(false);
  EXPECT_EQ(Camera::main(), b);
  EXPECT_EQ(Camera::current(), b);
  Camera::SetCurrent(other);
  EXPECT_EQ(Camera::current(), other);
  // Destroying the camera that was set as current must clear that choice, so that current falls
  // back to main.
  GameObject::DestroyImmediate(other->gameObject());
  EXPECT_EQ(Camera::current(), b);
  // Only B is left: A is disabled and the overlay is destroyed.
  EXPECT_EQ(Camera::allCamerasCount(), 1);
}
