/*
 * Forwards the static renderer calls to one process-wide back-end, which starts as the null one. A
 * failed switch to the GPU puts a null back-end in place again, so the forwarding calls use the
 * pointer without testing it. Init and InitOffscreen build through the registered factory, which
 * therefore has to be set before they run. Install hooks RenderFrame into the Render stage, and
 * Screenshot takes its pixels from ReadPixels and passes them to WritePng.
 */
#include "platform/render/Renderer.h"

#include <cctype>
#include <memory>

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/core/Screen.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace eng {

namespace {

struct State {
  std::unique_ptr<RenderBackend> backend = std::make_unique<NullRenderBackend>();
  bool installed = false;
  bool showStats = false;
  Renderer::GpuBackendFactory makeGpu = nullptr;
};

State& S() {
  static State& s = *new State();  // never destroyed: see Engine::Shutdown
  return s;
}

std::unique_ptr<RenderBackend> MakeGpu(bool offscreen, int w, int h, std::string& err) {
  if (!S().makeGpu) {
    err = "no GPU back-end is linked in";
    return nullptr;
  }
  return S().makeGpu(offscreen, w, h, err);
}

}  // namespace

void Renderer::SetGpuBackendFactory(GpuBackendFactory make) { S().makeGpu = make; }

bool Renderer::Init() {
  std::string err;
  // Dropping an offscreen back-end unbinds its context, which can take the window's with it.
  SDL_Window* win = SDL_GL_GetCurrentWindow();
  SDL_GLContext ctx = SDL_GL_GetCurrentContext();
  // From here until one of the assignments below the pointer is null, so nothing in between may
  // call a forwarding method.
  S().backend.reset();
  // The factory builds on whichever context is current, so the window's has to be bound again
  // first.
  if (win && ctx) SDL_GL_MakeCurrent(win, ctx);
  auto b = MakeGpu(false, 0, 0, err);
  if (!b) {
    S().backend = std::make_unique<NullRenderBackend>();
    Log::Error("Renderer: " + err + "; drawing nothing");
    return false;
  }
  S().backend = std::move(b);
  Log::Info(std::string("Renderer: ") + S().backend->description());
  return true;
}

bool Renderer::InitOffscreen(int width, int height, std::string* error) {
  std::string err;
  S().backend.reset();  // one context at a time
  auto b = MakeGpu(true, width, height, err);
  if (!b) {
    S().backend = std::make_unique<NullRenderBackend>();
    if (error) *error = err;
    Log::Error("Renderer: no offscreen GL context (" + err + ")");
    return false;
  }
  S().backend = std::move(b);
  Screen::SetResolution(width, height);
  Log::Info(std::string("Renderer: offscreen ") + std::to_string(width) + "x" + std::to_string(height) + ", " +
            S().backend->description());
  return true;
}

// The new back-end is built before the assignment destroys the old one, so the pointer is not null
// in between.
void Renderer::InitNull() { S().backend = std::make_unique<NullRenderBackend>(); }

void Renderer::Shutdown() { InitNull(); }

void Renderer::Install() {
  // A second hook would draw every frame twice.
  if (S().installed) return;
  S().installed = true;
  Engine::AddHook(Stage::Render, [] { RenderFrame(); });
}

void Renderer::RenderFrame() { S().backend->RenderFrame(); }

bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
  RenderBackend& b = *S().backend;
  if (!b.usesGpu()) return false;
  // Draws only when no frame has been counted yet; otherwise the last frame is read as it stands,
  // even if the scene has changed since.
  if (b.stats().frames == 0) b.RenderFrame();
  return b.ReadFrame(rgba, w, h);
}

bool Renderer::ReadTexturePixels(Texture& t, std::vector<uint8_t>& rgba) {
  return S().backend->ReadTexture(t, rgba);
}

bool Renderer::Screenshot(const std::string& path) {
  // ReadPixels would fail here too; testing first lets the log tell a headless run from a failed
  // read.
  if (!usesGpu()) {
    Log::Error("Renderer: no screenshot in a headless run (no GPU back-end): " + path);
    return false;
  }
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) {
    Log::Error("Renderer: could not read the frame for " + path);
    return false;
  }
  if (!WritePng(path, w, h, rgba)) {
    Log::Error("Renderer: cannot write " + path);
    return false;
  }
  Log::Info("Renderer: screenshot " + path + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
  return true;
}

void Renderer::Finish() { S().backend->Finish(); }
bool Renderer::usesGpu() { return S().backend->usesGpu(); }
const char* Renderer::backendName() { return S().backend->name(); }
const char* Renderer::description() { return S().backend->description(); }

// Lower-cases the string and looks for each fragment anywhere in it, so "llvmpipe (LLVM 15, 256
// bits)" matches whatever surrounds the name.
bool Renderer::IsSoftwareRenderer(std::string_view renderer) {
  std::string low(renderer);
  // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
  // char can hold.
  for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Mesa's CPU drivers name themselves so ("Software Rasterizer" is swrast's renderer string);
  // SwiftShader and Microsoft's GDI renderer are the other CPU rasterisers met in the wild.
  for (std::string_view k : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "gdi generic"})
    if (low.find(k) != std::string::npos) return true;
  return false;
}
const FrameStats& Renderer::stats() { return S().backend->stats(); }
RenderBackend& Renderer::backend() { return *S().backend; }
void Renderer::SetShowFrameStats(bool on) { S().showStats = on; }
bool Renderer::showFrameStats() { return S().showStats; }

bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
  // The width is widened to size_t before multiplying, so a large image does not overflow int. A 2
  // x 2 image needs 16 bytes; a longer buffer passes and its tail is ignored.
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) return false;
  // The last argument is the row stride in bytes: rows are packed, 4 bytes a pixel.
  return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

}  // namespace eng
