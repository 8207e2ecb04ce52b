// Frame time of the real scenes (House_1..House_5, Office, MainMenu) at 1280 x 720 under the
// machine's GL (Mesa's llvmpipe here), at every quality level as the game applies it (the level
// plus its render-pipeline asset), against a bare GL loop measured in the same run, interleaved
// frame by frame: the same meshes at the same poses, culled and sorted the same way, drawn with
// the least shading a lit picture needs (one directional term), one colour and depth clear, no
// shadows, sky, post, UI or scaling; its gathering and culling are timed, as ours are. Each frame waits for the GPU (glFinish) on both sides, so
// the figure is the whole cost. Goals: Low and Medium under 16 ms, High under 33 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <time.h>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

#include "platform/Boot.h"
#include "support/BenchBoot.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/data/AssetDatabase.h"
#include "platform/localization/Localization.h"
#include "platform/render/Camera.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderPipelineAsset.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/GlShader.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/Screen.h"

using namespace eng;

namespace {

constexpr int kW = 1280, kH = 720;
constexpr double kFrame = 1.0 / 60;
const char* kScenes[] = {"House_1", "House_2", "House_3", "House_4", "House_5", "Office", "MainMenu"};
const char* kAssets[] = {"RenderPipeline_Low", "RenderPipeline_Medium", "RenderPipeline_High"};
const double kGoalMs[] = {16, 16, 33};
bool g_gl = false;

struct Result {
  double ours = 0, bare = 0;
  double oursCpu = 0, bareCpu = 0;  // processor time of every thread (llvmpipe's included)
  int draws = 0, tris = 0, bareDraws = 0;
};
std::map<std::pair<std::string, int>, Result> g_results;

void Boot() { bench::BootOnce("vostrel_bench_render_frame", /*fresh=*/true); }

// [SECTION] the bare loop

const char* kBareVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat3 uNormalMat;
out vec3 vN;
void main() {
  vN = uNormalMat * aNormal;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";
const char* kBareFs = R"(
in vec3 vN;
uniform vec3 uColor;
out vec4 oColor;
void main() {
  float d = max(dot(normalize(vN), normalize(vec3(0.3, 0.8, 0.5))), 0.0);
  oColor = vec4(uColor * (0.35 + 0.65 * d), 1.0);
}
)";

bool InFrustum(const Matrix4x4& vp, Vector3 mn, Vector3 mx) {
  int out[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    Vector3 p{i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z};
    const float* m = vp.m;
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    out[0] += x < -w, out[1] += x > w, out[2] += y < -w, out[3] += y > w, out[4] += z < -w, out[5] += z > w;
  }
  for (int k : out)
    if (k == 8) return false;
  return true;
}

// The least a GL program does to put the scene's triangles on the screen: its own copy of
// every mesh, one program, one frame buffer of the same size.
class BareLoop {
 public:
  bool Init(std::string& err) {
    if (!shader_.Build("bare", kBareVs, kBareFs, err)) return false;
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kW, kH);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) err = "bare frame buffer incomplete";
    return ok;
  }
  ~BareLoop() {
    for (auto& [m, g] : meshes_) {
      glDeleteVertexArrays(1, &g.vao);
      glDeleteBuffers(2, g.buf);
    }
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteTextures(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
  }

  // Gathers, culls and sorts like the renderer (timed with the drawing, as the renderer's is).
  void Gather() {
    items_.clear();
    Camera* cam = Camera::main();
    if (!cam) return;
    vp_ = cam->projectionMatrix() * cam->worldToCameraMatrix();
    Vector3 eye = cam->transform()->position();
    for (MeshRenderer* r : MeshRenderer::all()) {
      if (!r->isActiveAndEnabled()) continue;
      auto* f = r->GetComponent<MeshFilter>();
      if (!f || !f->mesh || f->mesh->vertices.empty()) continue;
      if (r->shadowCastingMode == ShadowCastingMode::ShadowsOnly) continue;
      int layer = r->gameObject()->layer;
      if (!(cam->cullingMask & (layer >= 0 && layer < 32 ? 1u << layer : 0u))) continue;
      Gpu& g = Upload(*f->mesh);
      Matrix4x4 model = r->transform()->localToWorldMatrix();
      Vector3 c = model.MultiplyPoint3x4((g.mn + g.mx) * 0.5f), e = (g.mx - g.mn) * 0.5f;
      const float* m = model.m;
      Vector3 w{std::fabs(m[0]) * e.x + std::fabs(m[4]) * e.y + std::fabs(m[8]) * e.z,
                std::fabs(m[1]) * e.x + std::fabs(m[5]) * e.y + std::fabs(m[9]) * e.z,
                std::fabs(m[2]) * e.x + std::fabs(m[6]) * e.y + std::fabs(m[10]) * e.z};
      if (!InFrustum(vp_, c - w, c + w)) continue;
      Item it;
      it.g = &g;
      it.mvp = vp_ * model;
      // Rotation-and-scale part; good enough for a directional term.
      for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) it.nm[col * 3 + row] = m[col * 4 + row];
      it.dist = (c - eye).SqrMagnitude();
      it.color = r->MaterialFor(0) ? r->MaterialFor(0)->color : Color(0.7f, 0.7f, 0.7f, 1);
      items_.push_back(it);
    }
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.dist < b.dist; });
  }

  int Draw() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, kW, kH);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.5f, 0.6f, 0.7f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    shader_.Use();
    GLint lMvp = shader_.Loc("uMvp"), lNm = shader_.Loc("uNormalMat"), lCol = shader_.Loc("uColor");
    int draws = 0;
    for (const Item& it : items_) {
      glUniformMatrix4fv(lMvp, 1, GL_FALSE, it.mvp.m);
      glUniformMatrix3fv(lNm, 1, GL_FALSE, it.nm);
      glUniform3f(lCol, it.color.r, it.color.g, it.color.b);
      glBindVertexArray(it.g->vao);
      for (auto [first, count] : it.g->sub) {
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(static_cast<uintptr_t>(first) * 4));
        ++draws;
      }
    }
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return draws;
  }

 private:
  struct Gpu {
    GLuint vao = 0, buf[2] = {0, 0};
    std::vector<std::pair<GLsizei, GLsizei>> sub;  // first index, count
    Vector3 mn, mx;
  };
  struct Item {
    const Gpu* g;
    Matrix4x4 mvp;
    float nm[9];
    float dist;
    Color color;
  };

  Gpu& Upload(const Mesh& mesh) {
    auto it = meshes_.find(&mesh);
    if (it != meshes_.end()) return it->second;
    Gpu& g = meshes_[&mesh];
    mesh.Bounds(g.mn, g.mx);
    std::vector<float> v;
    v.reserve(mesh.vertices.size() * 6);
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
      Vector3 p = mesh.vertices[i], n = i < mesh.normals.size() ? mesh.normals[i] : Vector3{0, 1, 0};
      v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    std::vector<uint32_t> idx;
    for (auto& s : mesh.submeshes) {
      g.sub.push_back({static_cast<GLsizei>(idx.size()), static_cast<GLsizei>(s.size())});
      idx.insert(idx.end(), s.begin(), s.end());
    }
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(2, g.buf);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.buf[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * 4), v.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.buf[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    glBindVertexArray(0);
    return g;
  }

  gl::GlShader shader_;
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  Matrix4x4 vp_;
  std::unordered_map<const Mesh*, Gpu> meshes_;
  std::vector<Item> items_;
};

// [SECTION] the benchmark

// Processor time of the whole process, all threads: what the frame cost in work, which a busy
// machine stretches far less than the wall time it took.
double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

double Median(std::vector<double>& v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The level as the settings panel applies it: the quality level and the level's asset.
void ApplyLevel(int level) {
  QualitySettings::SetQualityLevel(level);
  auto a = AssetDatabase::Main().Load(kAssets[level], typeid(RenderPipelineAsset));
  GraphicsSettings::SetRenderPipelineAsset(std::dynamic_pointer_cast<RenderPipelineAsset>(a));
}

void BM_Scene(benchmark::State& state, std::string scene, int level) {
  if (!g_gl) {
    state.SkipWithError("no GL context");
    return;
  }
  Engine::Shutdown();
  Boot();
  Screen::SetResolution(kW, kH);
  if (!SceneManager::LoadScene(scene)) {
    state.SkipWithError("scene does not load");
    return;
  }
  // Past the scene's start (menus built, the rig placed, uploads done).
  for (int i = 0; i < 40; ++i) {
    Engine::Step(kFrame);
    if (i % 8 == 0) Renderer::RenderFrame();
  }
  ApplyLevel(level);
  BareLoop bare;
  std::string err;
  if (!bare.Init(err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  for (int i = 0; i < 4; ++i) {  // warm up: shadow map and targets at this level's sizes
    Engine::Step(kFrame);
    Renderer::RenderFrame();
    bare.Gather();
    bare.Draw();
    Renderer::Finish();
  }
  std::vector<double> ours, base, oursCpu, baseCpu;
  int bareDraws = 0;
  for (auto _ : state) {
    Engine::Step(kFrame);
    double c0 = CpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    Renderer::RenderFrame();
    Renderer::Finish();
    auto t1 = std::chrono::steady_clock::now();
    double c1 = CpuSeconds();
    bare.Gather();
    bareDraws = bare.Draw();
    glFinish();
    auto t2 = std::chrono::steady_clock::now();
    double c2 = CpuSeconds();
    double a = std::chrono::duration<double>(t1 - t0).count(), b = std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(a);
    ours.push_back(a * 1000);
    base.push_back(b * 1000);
    oursCpu.push_back((c1 - c0) * 1000);
    baseCpu.push_back((c2 - c1) * 1000);
  }
  Result r;
  r.ours = Median(ours);
  r.bare = Median(base);
  r.oursCpu = Median(oursCpu);
  r.bareCpu = Median(baseCpu);
  r.draws = Renderer::stats().drawCalls;
  r.tris = Renderer::stats().triangles;
  r.bareDraws = bareDraws;
  g_results[{scene, level}] = r;
  state.counters["median_ms"] = r.ours;
  state.counters["bare_ms"] = r.bare;
  state.counters["x_bare"] = r.bare > 0 ? r.ours / r.bare : 0;
  state.counters["cpu_ms"] = r.oursCpu;
  state.counters["bare_cpu_ms"] = r.bareCpu;
  state.counters["cpu_x_bare"] = r.bareCpu > 0 ? r.oursCpu / r.bareCpu : 0;
  state.counters["draws"] = r.draws;
  state.counters["tris"] = r.tris;
  GraphicsSettings::SetRenderPipelineAsset(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* s : kScenes)
    for (int l = 0; l < 3; ++l)
      benchmark::RegisterBenchmark((std::string("BM_Scene/") + s + "/" + std::to_string(l)).c_str(), BM_Scene, s, l)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  std::string why;
  g_gl = Renderer::InitOffscreen(kW, kH, &why);
  if (!g_gl) std::fprintf(stderr, "render_frame: %s\n", why.c_str());
  benchmark::RunSpecifiedBenchmarks();
  if (g_gl && !g_results.empty()) {
    std::printf("\n%s, %u hardware threads, %dx%d; medians per frame: wall ms (ours / bare loop), then processor ms"
                " of all threads (ours / bare)\n",
                Renderer::description(), std::thread::hardware_concurrency(), kW, kH);
    for (auto& [key, r] : g_results) {
      const auto& [scene, level] = key;
      std::printf("  %-9s %-6s  %6.2f / %6.2f ms = %5.2fx   cpu %6.2f / %6.2f ms = %5.2fx  draws %4d (bare %4d) tris %6d"
                  "  [goal < %.0f ms: %s]\n",
                  scene.c_str(), QualitySettings::Level(level).name.c_str(), r.ours, r.bare,
                  r.bare > 0 ? r.ours / r.bare : 0.0, r.oursCpu, r.bareCpu, r.bareCpu > 0 ? r.oursCpu / r.bareCpu : 0.0,
                  r.draws, r.bareDraws, r.tris, kGoalMs[level], r.ours < kGoalMs[level] ? "met" : "missed");
    }
  }
  Engine::Shutdown();
  Renderer::Shutdown();
  benchmark::Shutdown();
  return 0;
}
