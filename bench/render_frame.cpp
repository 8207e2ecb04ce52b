// Frame time of a furnished room at 1280 x 720 under the machine's GL (Mesa's llvmpipe here),
// one run per quality level, against an empty frame (clear, sky, present) measured in the same
// run. Each frame waits for the GPU (glFinish), so the figure is the whole cost, not just the
// CPU's share. Goal: level 0 under 16 ms. Prints median frame times, ratios and the core count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

using namespace eng;

namespace {

constexpr int kW = 1280, kH = 720;
std::map<std::string, double> g_median;  // benchmark -> median ms
bool g_gl = false;

GameObject* Prop(const char* name, Vector3 pos, Vector3 scale, std::shared_ptr<Material> m,
                 const char* mesh = "Cube", Vector3 euler = {}) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetLocalPosition(pos);
  go->transform()->SetLocalEulerAngles(euler);
  go->transform()->SetLocalScale(scale);
  go->AddComponent<MeshFilter>()->mesh = Mesh::Primitive(mesh);
  go->AddComponent<MeshRenderer>()->materials = {std::move(m)};
  return go;
}

std::shared_ptr<Texture> Checker(int n, Color a, Color b) {
  auto t = std::make_shared<Texture>(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) t->SetPixel(x, y, ((x / 16 + y / 16) & 1) ? a : b);
  t->Apply();
  return t;
}

// A living room: walls, floor and ceiling, a sofa, a table with chairs, shelves full of small
// things, lamps, pictures, a rug, some clutter, a highlighted item, a floating text and the
// level's UI (task list, two context buttons, a fill gauge).
void BuildFurnishedRoom() {
  auto floorMat = Material::FromColor({1, 1, 1});
  floorMat->mainTexture = Checker(256, {0.55f, 0.4f, 0.25f}, {0.6f, 0.45f, 0.3f});
  floorMat->mainTextureScale = {4, 4};
  auto wall = Material::FromColor({0.86f, 0.84f, 0.78f});
  auto wood = Material::FromColor({0.45f, 0.28f, 0.15f});
  auto fabric = Material::FromColor({0.25f, 0.35f, 0.55f});
  auto metal = Material::FromColor({0.7f, 0.7f, 0.72f});
  metal->smoothness = 0.8f;
  auto glass = Material::FromColor({0.7f, 0.85f, 1.0f, 0.35f});
  glass->renderMode = MaterialRenderMode::Transparent;
  auto picture = Material::FromColor({1, 1, 1});
  picture->mainTexture = Checker(128, {0.9f, 0.3f, 0.2f}, {0.2f, 0.4f, 0.8f});

  Prop("Floor", {0, -0.05f, 0}, {10, 0.1f, 8}, floorMat);
  Prop("Ceiling", {0, 3.05f, 0}, {10, 0.1f, 8}, wall);
  Prop("WallBack", {0, 1.5f, 4}, {10, 3, 0.1f}, wall);
  Prop("WallFront", {0, 1.5f, -4}, {10, 3, 0.1f}, wall);
  Prop("WallLeft", {-5, 1.5f, 0}, {0.1f, 3, 8}, wall);
  Prop("WallRight", {5, 1.5f, 0}, {0.1f, 3, 8}, wall);
  Prop("Window", {5, 1.6f, 0}, {0.12f, 1.2f, 2}, glass);
  Prop("Rug", {0, 0.01f, 0.5f}, {4, 0.02f, 3}, fabric);
  // Sofa.
  Prop("SofaSeat", {-3, 0.25f, 2.6f}, {2.4f, 0.5f, 0.9f}, fabric);
  Prop("SofaBack", {-3, 0.75f, 3.0f}, {2.4f, 0.6f, 0.2f}, fabric);
  Prop("SofaArmL", {-4.1f, 0.45f, 2.6f}, {0.2f, 0.5f, 0.9f}, fabric);
  Prop("SofaArmR", {-1.9f, 0.45f, 2.6f}, {0.2f, 0.5f, 0.9f}, fabric);
  for (int i = 0; i < 3; ++i)
    Prop("Cushion", {-3.7f + i * 0.7f, 0.6f, 2.8f}, {0.5f, 0.3f, 0.15f},
         Material::FromColor({0.8f, 0.3f + 0.2f * i, 0.2f}), "Sphere");
  // Table and chairs.
  Prop("TableTop", {0.5f, 0.75f, 0.5f}, {1.8f, 0.06f, 1}, wood);
  for (int i = 0; i < 4; ++i)
    Prop("TableLeg", {0.5f + (i & 1 ? 0.8f : -0.8f), 0.37f, 0.5f + (i & 2 ? 0.4f : -0.4f)}, {0.06f, 0.37f, 0.06f},
         wood, "Cylinder");
  for (int c = 0; c < 4; ++c) {
    float x = 0.5f + (c & 1 ? 0.5f : -0.5f), z = c & 2 ? 1.35f : -0.35f;
    Prop("ChairSeat", {x, 0.45f, z}, {0.45f, 0.05f, 0.45f}, wood);
    Prop("ChairBack", {x, 0.75f, z + (c & 2 ? 0.2f : -0.2f)}, {0.45f, 0.55f, 0.05f}, wood);
    for (int l = 0; l < 4; ++l)
      Prop("ChairLeg", {x + (l & 1 ? 0.19f : -0.19f), 0.22f, z + (l & 2 ? 0.19f : -0.19f)}, {0.04f, 0.22f, 0.04f},
           wood, "Cylinder");
  }
  // Shelves with clutter.
  for (int s = 0; s < 4; ++s) {
    Prop("Shelf", {3.8f, 0.4f + s * 0.55f, 3.6f}, {1.8f, 0.04f, 0.5f}, wood);
    for (int k = 0; k < 7; ++k) {
      const char* mesh = k % 3 == 0 ? "Cylinder" : k % 3 == 1 ? "Cube" : "Sphere";
      float h = 0.12f + 0.03f * ((k * 7 + s) % 4);
      Prop("Item", {3.0f + k * 0.25f, 0.45f + s * 0.55f + h * 0.5f, 3.6f}, {0.15f, h, 0.15f},
           Material::FromColor({0.3f + 0.1f * (k % 5), 0.5f, 0.9f - 0.1f * s}), mesh);
    }
  }
  // Lamps, pictures, boxes on the floor.
  for (int i = 0; i < 2; ++i) {
    float x = i ? 4.3f : -4.3f;
    Prop("LampPole", {x, 0.8f, -3.3f}, {0.05f, 0.8f, 0.05f}, metal, "Cylinder");
    GameObject* shade = Prop("LampShade", {x, 1.7f, -3.3f}, {0.4f, 0.3f, 0.4f}, Material::FromColor({1, 0.9f, 0.7f}),
                             "Cylinder");
    Light* l = shade->AddComponent<Light>();
    l->type = LightType::Point;
    l->color = {1, 0.85f, 0.6f};
    l->range = 5;
  }
  for (int i = 0; i < 3; ++i) Prop("Picture", {-2.5f + i * 2.5f, 1.9f, 3.94f}, {1, 0.7f, 1}, picture, "Quad");
  for (int i = 0; i < 12; ++i)
    Prop("Box", {-2.5f + (i % 6) * 0.45f, 0.15f, -2.5f + (i / 6) * 0.5f}, {0.3f, 0.3f, 0.3f},
         Material::FromColor({0.7f, 0.55f, 0.35f}), "Cube", {0, 17.0f * i, 0});
  GameObject* bin = Prop("Dustbin", {2.5f, 0.3f, -1.5f}, {0.5f, 0.3f, 0.5f}, metal, "Cylinder");
  bin->AddComponent<Outline>()->outlineColor = {1, 0.85f, 0.2f};
  GameObject* floating = GameObject::Create("FloatingText");
  floating->transform()->SetLocalPosition({0.5f, 1.4f, 0.5f});
  auto* tm = floating->AddComponent<TextMesh>();
  tm->text = "+42";
  tm->characterSize = 3;
  tm->color = {1, 0.9f, 0.2f};

  GameObject* sun = GameObject::Create("Sun");
  sun->transform()->SetLocalEulerAngles({50, -30, 0});
  sun->AddComponent<Light>()->intensity = 0.9f;
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetLocalPosition({-0.5f, 1.6f, -3.2f});
  cam->transform()->LookAt({0.5f, 0.9f, 2});
  cam->AddComponent<Camera>();

  // Level UI.
  GameObject* canvas = GameObject::CreateWith<RectTransform>("Canvas");
  canvas->AddComponent<Canvas>();
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1280, 720};
  auto rect = [&](const char* name, Vector2 anchor, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::CreateWith<RectTransform>(name);
    go->transform()->SetParent(canvas->transform(), false);
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->SetAnchorMin(anchor);
    rt->SetAnchorMax(anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return go;
  };
  rect("TaskPanel", {0, 1}, {170, -120}, {320, 200})->AddComponent<Image>()->color = {0, 0, 0, 0.4f};
  const char* tasks[] = {"Throw the garbage 3/7", "Paint the walls 45%", "Wash the floor 10%", "Place the sofa 0/1"};
  for (int i = 0; i < 4; ++i) {
    Text* t = rect("Task", {0, 1}, {170, -50.0f - i * 40}, {300, 36})->AddComponent<Text>();
    t->SetText(tasks[i]);
    t->fontSize = 22;
  }
  for (int i = 0; i < 2; ++i) {
    rect("Button", {1, 0}, {-120, 80.0f + i * 110}, {180, 90})->AddComponent<Image>()->color = {0.2f, 0.6f, 0.3f, 0.9f};
    Text* t = rect("Label", {1, 0}, {-120, 80.0f + i * 110}, {180, 90})->AddComponent<Text>();
    t->SetText(i ? "PICK" : "DROP TRASH");
    t->fontSize = 26;
    t->alignment = TextAnchor::MiddleCenter;
  }
  Image* gauge = rect("Gauge", {0.5f, 0.5f}, {0, 0}, {80, 80})->AddComponent<Image>();
  gauge->type = ImageType::Filled;
  gauge->SetFillAmount(0.65f);
  gauge->color = {0.3f, 0.8f, 1, 0.8f};
}

void BuildEmpty() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
}

void Frames(benchmark::State& state, const std::string& key) {
  std::vector<double> ms;
  for (int i = 0; i < 5; ++i) {  // warm up: uploads, glyphs, shader compiles
    Renderer::RenderFrame();
    Renderer::Finish();
  }
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    Renderer::RenderFrame();
    Renderer::Finish();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    ms.push_back(s * 1000);
  }
  std::sort(ms.begin(), ms.end());
  double median = ms.empty() ? 0 : ms[ms.size() / 2];
  g_median[key] = median;
  state.counters["median_ms"] = median;
  state.counters["draws"] = Renderer::stats().drawCalls;
  state.counters["tris"] = Renderer::stats().triangles;
}

void Fresh(void (*build)()) {
  Engine::Shutdown();
  SceneManager::CreateEmptyScene("Bench");
  Screen::SetResolution(kW, kH);
  build();
}

void BM_EmptyFrame(benchmark::State& state) {
  if (!g_gl) {
    state.SkipWithError("no GL context");
    return;
  }
  Fresh(BuildEmpty);
  QualitySettings::SetQualityLevel(0);
  Frames(state, "empty");
}
BENCHMARK(BM_EmptyFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FurnishedRoom(benchmark::State& state) {
  if (!g_gl) {
    state.SkipWithError("no GL context");
    return;
  }
  Fresh(BuildFurnishedRoom);
  QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
  Frames(state, "level " + std::to_string(state.range(0)));
}
BENCHMARK(BM_FurnishedRoom)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string why;
  g_gl = Renderer::InitOffscreen(kW, kH, &why);
  if (!g_gl) std::fprintf(stderr, "render_frame: %s\n", why.c_str());
  benchmark::RunSpecifiedBenchmarks();
  if (g_gl) {
    std::printf("\n%s, %u cores, %dx%d\n", Renderer::description(), std::thread::hardware_concurrency(), kW, kH);
    double base = g_median.count("empty") ? g_median["empty"] : 0;
    for (auto& [k, v] : g_median) {
      if (k == "empty") continue;
      auto& lv = QualitySettings::Level(k.back() - '0');
      std::printf("  %-8s (%s): median %.2f ms", k.c_str(), lv.name.c_str(), v);
      if (base > 0) std::printf("  = %.1f x the empty frame (%.2f ms)", v / base, base);
      std::printf("%s\n", k == "level 0" ? (v < 16 ? "  [goal < 16 ms: met]" : "  [goal < 16 ms: missed]") : "");
    }
  }
  Engine::Shutdown();
  Renderer::Shutdown();
  benchmark::Shutdown();
  return 0;
}
