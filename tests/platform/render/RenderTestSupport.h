#pragma once
// An offscreen GL renderer shared by the pixel tests (made once per test binary; tests skip
// when this machine cannot make a GL context), a fresh engine per test, and builders for a
// small room: floor, walls, a few cubes, a sun and a camera looking in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

namespace rendertest {

using namespace eng;

constexpr int kW = 320, kH = 180;

inline RectTransform* RT(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

// An RGBA8 frame, top row first, with small helpers for robust checks.
struct Frame {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  // Pixel at (x, y) with y counted from the top.
  Color At(int x, int y) const {
    const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
  }
  static float Luma(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
  float MeanLuma() const {
    double s = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) s += Luma(At(x, y));
    return static_cast<float>(s / (static_cast<double>(w) * h));
  }
  float LumaVariance() const {
    double s = 0, s2 = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double l = Luma(At(x, y));
        s += l;
        s2 += l * l;
      }
    double n = static_cast<double>(w) * h, m = s / n;
    return static_cast<float>(s2 / n - m * m);
  }
  // Pixels inside [x0, x1) x [y0, y1) (top-left origin) that differ from `o` by more than `tol`.
  int CountDiff(const Frame& o, int x0, int y0, int x1, int y1, float tol = 0.1f) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Color a = At(x, y), b = o.At(x, y);
        if (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > tol) ++n;
      }
    return n;
  }
};

// Draws a frame and reads it back. With VOSTREL_RENDER_DUMP=dir set, each frame is also
// written there as a PNG named after the test, for looking at failures.
inline Frame Render() {
  Renderer::RenderFrame();
  Frame f;
  EXPECT_TRUE(Renderer::ReadPixels(f.px, f.w, f.h));
  if (const char* dir = std::getenv("VOSTREL_RENDER_DUMP")) {
    static int n = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(dir) + "/" + (info ? info->name() : "frame") + "_" + std::to_string(n++) + ".png";
    WritePng(name, f.w, f.h, f.px);
  }
  return f;
}

inline GameObject* Box(const std::string& name, Vector3 pos, Vector3 scale, std::shared_ptr<Material> mat,
                       const char* mesh = "Cube") {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetLocalPosition(pos);
  go->transform()->SetLocalScale(scale);
  go->AddComponent<MeshFilter>()->mesh = Mesh::Primitive(mesh);
  go->AddComponent<MeshRenderer>()->materials = {std::move(mat)};
  return go;
}

inline Camera* MakeCamera(Vector3 pos, Vector3 lookAt) {
  GameObject* go = GameObject::Create("Main Camera");
  go->tag = "MainCamera";
  go->transform()->SetLocalPosition(pos);
  go->transform()->LookAt(lookAt);
  return go->AddComponent<Camera>();
}

inline Light* MakeSun(Vector3 euler) {
  GameObject* go = GameObject::Create("Sun");
  go->transform()->SetLocalEulerAngles(euler);
  Light* l = go->AddComponent<Light>();
  l->intensity = 1;
  return l;
}

// A room of cubes: floor, three walls, a table of boxes, a sun and a camera.
inline Camera* BuildRoom() {
  Box("Floor", {0, -0.05f, 0}, {8, 0.1f, 8}, Material::FromColor({0.7f, 0.65f, 0.55f}));
  Box("BackWall", {0, 1.5f, 4}, {8, 3, 0.1f}, Material::FromColor({0.85f, 0.85f, 0.8f}));
  Box("LeftWall", {-4, 1.5f, 0}, {0.1f, 3, 8}, Material::FromColor({0.6f, 0.7f, 0.8f}));
  Box("RightWall", {4, 1.5f, 0}, {0.1f, 3, 8}, Material::FromColor({0.8f, 0.6f, 0.6f}));
  Box("Table", {0, 0.5f, 1}, {1.6f, 1, 1}, Material::FromColor({0.5f, 0.3f, 0.15f}));
  Box("Crate", {-1.8f, 0.4f, 2}, {0.8f, 0.8f, 0.8f}, Material::FromColor({0.9f, 0.7f, 0.2f}));
  Box("Ball", {1.8f, 0.5f, 2}, {1, 1, 1}, Material::FromColor({0.2f, 0.5f, 0.9f}), "Sphere");
  MakeSun({50, 30, 0});
  return MakeCamera({0, 2.2f, -4}, {0, 0.8f, 1.5f});
}

// The GL renderer for the whole binary; every test starts from an empty engine.
class RenderTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    if (!tried_) {
      tried_ = true;
      ok_ = Renderer::InitOffscreen(kW, kH, &why_);
    }
  }

 protected:
  void SetUp() override {
    if (!ok_) GTEST_SKIP() << "no offscreen GL context on this machine (" << why_ << ")";
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
    Screen::SetResolution(kW, kH);
    QualitySettings::Reset();
    QualitySettings::SetQualityLevel(0);
    RenderSettings::Reset();
  }
  void TearDown() override { Engine::Shutdown(); }

  static inline bool tried_ = false, ok_ = false;
  static inline std::string why_;
};

}  // namespace rendertest
