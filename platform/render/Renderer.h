#pragma once
// The renderer as the program sees it: choose a back-end once (the window's GL context, an
// offscreen GL context, or none), install the Render-stage hook, take screenshots.
//
//   Window::Open(1280, 720, "Vostrel");      // windowed
//   Renderer::Init();
//   Renderer::Install();                      // RenderFrame runs in Stage::Render
//   while (!Window::PumpEvents()) { Engine::Step(dt); Window::Swap(); }
//
//   Renderer::InitOffscreen(1280, 720);       // screenshots without a display (EGL, Mesa)
//
// Without any Init the null back-end is in place: frames are counted, nothing is drawn.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/RenderBackend.h"

namespace eng {

class Texture;

class Renderer {
 public:
  // OpenGL on the context the window made current. False (null back-end kept) on failure.
  static bool Init();
  // OpenGL without a window: an EGL surfaceless (or pbuffer) context drawing into a
  // width x height frame; sets the Screen size. False (null back-end kept) when no context
  // can be made; `error` says why.
  static bool InitOffscreen(int width, int height, std::string* error = nullptr);
  // The headless back-end.
  static void InitNull();
  // Frees the GPU objects and the context; the null back-end takes over.
  static void Shutdown();

  // Adds RenderFrame to Stage::Render (once per process).
  static void Install();
  // Draws one frame (the Render hook calls it).
  static void RenderFrame();
  // Writes the last frame as a PNG (drawing one first if none was drawn). False, logged, when
  // there is no GPU back-end or the file cannot be written.
  static bool Screenshot(const std::string& path);
  // The last frame as RGBA8, top row first.
  static bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
  // GPU contents of a texture (render targets), bottom row first.
  static bool ReadTexturePixels(Texture& t, std::vector<uint8_t>& rgba);
  // Waits for the GPU to finish queued work.
  static void Finish();

  static bool usesGpu();
  static const char* backendName();
  static const char* description();
  // Whether a GL renderer string names a CPU rasteriser (llvmpipe, softpipe, SwiftShader...).
  static bool IsSoftwareRenderer(std::string_view renderer);
  static const FrameStats& stats();
  static RenderBackend& backend();

  // What the GPU module (gl) registers when it is linked in: a back-end on the context the
  // window made current (`offscreen` false), or on an offscreen context drawing into a
  // width x height frame; nullptr with `error` on failure. Without one, Init fails.
  using GpuBackendFactory = std::unique_ptr<RenderBackend> (*)(bool offscreen, int width, int height,
                                                               std::string& error);
  static void SetGpuBackendFactory(GpuBackendFactory make);

  // The developer frame-time readout (F3 in the window).
  static void SetShowFrameStats(bool on);
  static void ToggleFrameStats() { SetShowFrameStats(!showFrameStats()); }
  static bool showFrameStats();
};

// Writes RGBA8 pixels (top row first) as a PNG; false when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace eng
