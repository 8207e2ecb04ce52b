#pragma once
// The OpenGL back-end: FrameBuilder works out what the frame draws; then one frame is the render-target cameras, then the screen cameras into
// the scene buffer (scaled and multisampled as the quality says), resolved into the frame
// buffer, then screen canvases and the developer readout at full resolution. A window gets the
// frame copied to its back buffer; Window::Swap shows it.
#include <chrono>
#include <memory>
#include <string>

#include "platform/render/FrameBuilder.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/UiDrawList.h"
#include "platform/render/gl/GlContext.h"
#include "platform/render/gl/GlResources.h"
#include "platform/render/gl/GlSceneRenderer.h"
#include "platform/render/gl/GlShader.h"
#include "platform/render/gl/GlTarget.h"
#include "platform/render/gl/GlUiRenderer.h"

namespace eng::gl {

class GlBackend : public RenderBackend {
 public:
  // nullptr with `error` when the context or the shaders fail.
  static std::unique_ptr<GlBackend> Create(ContextKind kind, int width, int height, std::string& error);
  ~GlBackend() override;

  const char* name() const override { return "gl"; }
  bool usesGpu() const override { return true; }
  void RenderFrame() override;
  bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) override;
  bool ReadTexture(Texture& t, std::vector<uint8_t>& rgba) override;
  void Finish() override;
  const FrameStats& stats() const override { return stats_; }
  const char* description() const override { return context_->description().c_str(); }

 private:
  GlBackend() = default;
  void DrawReadout(int w, int h);
  void SmoothEdges(GLuint sceneColor);

  std::unique_ptr<GlContext> context_;
  // Declared after the context so they are freed while it still exists.
  std::unique_ptr<GlResources> res_;
  GlSceneRenderer scene_;
  GlUiRenderer ui_;
  GlTarget frame_, sceneTarget_, resolve_;
  FrameBuilder builder_;
  FrameData frameData_;
  UiDrawList readout_;
  FrameStats stats_;
  std::chrono::steady_clock::time_point lastFrame_{};
  double smoothedFrameMs_ = 0, smoothedRenderMs_ = 0;
  bool drawn_ = false;
  // A CPU rasteriser tests depth and writes colour once per sample, so multisampling there
  // costs as much again as the shading; an edge filter over the frame stands in for it.
  bool software_ = false;
  GlShader edgeSmooth_;
  GLuint fullScreenVao_ = 0;
};

// The back-end for Renderer: a GlBackend or nullptr with `error`.
std::unique_ptr<RenderBackend> CreateBackend(ContextKind kind, int width, int height, std::string& error);

}  // namespace eng::gl
