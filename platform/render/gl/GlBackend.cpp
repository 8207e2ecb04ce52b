/*
 * Draws a frame in stages into framebuffer objects it owns, then copies the result to the window
 * if there is one. Cameras with a render texture go first, then screen cameras into either the
 * frame buffer or a separate scene buffer, which is resolved, scaled or edge-filtered into the
 * frame buffer. UI follows at full size. ReadFrame reads that same frame buffer, so it works
 * without a window.
 */
#include "platform/render/gl/GlBackend.h"

#include "platform/render/gl/GlShaders.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/render/Font.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/core/Screen.h"

namespace eng::gl {

std::unique_ptr<RenderBackend> CreateBackend(ContextKind kind, int w, int h, std::string& error) {
  return GlBackend::Create(kind, w, h, error);
}

namespace {
// The renderer reaches GL only through this (render comes before gl in the module order).
const bool kRegistered = [] {
  Renderer::SetGpuBackendFactory([](bool offscreen, int w, int h, std::string& error) {
    return CreateBackend(offscreen ? ContextKind::Offscreen : ContextKind::Current, w, h, error);
  });
  return true;
}();
}  // namespace

// The context comes first because the shader builds and GL calls after it need one that is
// current.
std::unique_ptr<GlBackend> GlBackend::Create(ContextKind kind, int w, int h, std::string& error) {
  std::unique_ptr<GlBackend> b(new GlBackend());
  b->context_ = kind == ContextKind::Offscreen ? GlContext::CreateOffscreen(error) : GlContext::FromCurrent(error);
  if (!b->context_) return nullptr;
  if (!b->scene_.Init(error) || !b->ui_.Init(error)) return nullptr;
  if (!b->edgeSmooth_.Build("edge smoothing", shaders::kFullScreenVs, shaders::kEdgeSmoothFs, error)) return nullptr;
  // No attributes are attached to this vertex array. It exists because a core profile refuses to
  // draw without one bound.
  glGenVertexArrays(1, &b->fullScreenVao_);
  b->software_ = Renderer::IsSoftwareRenderer(b->context_->description());
  b->res_ = std::make_unique<GlResources>();
  // A size of 0 or less falls back to the screen's, separately for width and height. RenderFrame
  // later fits the buffer to the current screen size anyway.
  int fw = w > 0 ? w : Screen::width(), fh = h > 0 ? h : Screen::height();
  if (!b->frame_.Ensure(fw, fh, 1, true)) {
    error = "cannot make a " + std::to_string(fw) + "x" + std::to_string(fh) + " frame buffer";
    return nullptr;
  }
  return b;
}

GlBackend::~GlBackend() {
  // GL objects go before the context (members are destroyed in reverse order, the context
  // is the first member), and they go from their own context.
  context_->MakeCurrent();
  res_.reset();
  if (fullScreenVao_) glDeleteVertexArrays(1, &fullScreenVao_);
  frame_.Release();
  sceneTarget_.Release();
  resolve_.Release();
}

void GlBackend::RenderFrame() {
  auto t0 = std::chrono::steady_clock::now();
  res_->ProcessReleases();
  stats_.drawCalls = 0;
  stats_.triangles = 0;
  RenderQuality q = GraphicsSettings::Effective(software_);
  const int w = std::max(1, Screen::width()), h = std::max(1, Screen::height());
  if (!frame_.Ensure(w, h, 1, true)) {
    Log::Error("Renderer: cannot make the frame buffer");
    return;
  }
  // A 1920x1080 screen at renderScale 0.75 gives a 1440x810 scene; the minimum of 1 keeps tiny
  // scales from yielding an empty buffer.
  const int sw = std::max(1, static_cast<int>(std::lround(w * q.renderScale)));
  const int sh = std::max(1, static_cast<int>(std::lround(h * q.renderScale)));
  const bool scaled = sw != w || sh != h;
  // This must read msaaSamples before the next line lowers it to 1: a request for multisampling is
  // what turns the edge filter on. At a changed scale the filter is skipped.
  const bool smooth = software_ && q.msaaSamples > 1 && !scaled;
  if (software_) q.msaaSamples = 1;
  const bool direct = q.msaaSamples <= 1 && !scaled && !smooth;
  if (!direct && !sceneTarget_.Ensure(sw, sh, q.msaaSamples, true)) {
    Log::Error("Renderer: cannot make the scene buffer; drawing without scaling or multisampling");
  }
  // If the scene buffer could not be made, drawing goes straight to the frame buffer, and the
  // address checks further down then skip the resolve.
  const GlTarget& target = (direct || !sceneTarget_.valid()) ? frame_ : sceneTarget_;

  builder_.Build(frameData_, q);
  scene_.Upload(frameData_, q, *res_);

  // Render textures are drawn with a single sample, whatever the screen's quality level.
  RenderQuality rtq = q;
  rtq.msaaSamples = 1;
  // Render-texture cameras run before the screen cameras, so a screen camera that shows such a
  // texture finds this frame's drawing in it.
  for (const CameraView& v : frameData_.cameras) {
    RenderTexture* rt = v.target;
    if (!rt) continue;
    GlTexture* g = res_->Target(*rt);
    if (!g) continue;
    scene_.RenderCamera(frameData_, v, g->fbo, rt->width(), rt->height(), static_cast<float>(rt->width()),
                        static_cast<float>(rt->height()), rtq, rt->depth > 0, *res_, ui_, stats_);
    rt->gpuVersion = rt->version;  // the drawing, not the CPU pixels, is the content now
    ++rt->renderCount;
  }

  target.Bind();
  glViewport(0, 0, target.width(), target.height());
  // With no screen camera the target still holds older content, so it is cleared to black here.
  // glClear obeys the scissor test and the write masks, hence the resets before it.
  if (!frameData_.anyScreenCamera) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  for (const CameraView& v : frameData_.cameras) {
    if (v.target) continue;
    // Both the buffer's size and the screen's size are passed, since they differ when the scene is
    // scaled.
    scene_.RenderCamera(frameData_, v, target.fbo(), target.width(), target.height(), static_cast<float>(w),
                        static_cast<float>(h), q, true, *res_, ui_, stats_);
  }

  // Resolve multisampling, then scale to the frame (a multisampled blit cannot scale).
  if (&target != &frame_ && smooth) {
    SmoothEdges(sceneTarget_.colorTexture());
  } else if (&target != &frame_) {
    GLuint src = sceneTarget_.fbo();
    // Only multisampling together with scaling needs the intermediate buffer. At equal size the
    // blit below resolves the samples directly into the frame.
    if (sceneTarget_.samples() > 1 && scaled) {
      resolve_.Ensure(sw, sh, 1, false);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_.fbo());
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      src = resolve_.fbo();
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_.fbo());
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
  }

  frame_.Bind();
  glViewport(0, 0, w, h);
  Matrix4x4 ortho = Matrix4x4::Ortho(0, static_cast<float>(w), 0, static_cast<float>(h), -1, 1);
  // UI is drawn after scaling, so text stays at full resolution even when the scene is rendered
  // smaller.
  stats_.drawCalls += ui_.Draw(frameData_.screenUi, ortho, *res_, 1, 1, false);
  if (Renderer::showFrameStats()) DrawReadout(w, h);

  if (context_->hasWindow()) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  auto t1 = std::chrono::steady_clock::now();
  stats_.renderMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
  // Frame time runs from the start of one frame to the start of the next. The first frame has no
  // predecessor and uses its own render time.
  stats_.frameMs = drawn_ ? std::chrono::duration<double, std::milli>(t0 - lastFrame_).count() : stats_.renderMs;
  lastFrame_ = t0;
  drawn_ = true;
  stats_.width = w;
  stats_.height = h;
  ++stats_.frames;
  // A moving average that takes a tenth of each new value: 16 ms followed by a 26 ms frame gives
  // 17 ms. Zero means no value yet, so the first frame sets it directly.
  smoothedFrameMs_ = smoothedFrameMs_ == 0 ? stats_.frameMs : smoothedFrameMs_ * 0.9 + stats_.frameMs * 0.1;
  smoothedRenderMs_ = smoothedRenderMs_ == 0 ? stats_.renderMs : smoothedRenderMs_ * 0.9 + stats_.renderMs * 0.1;
}

// Filters the scene colour into the frame buffer with one triangle. Scene passes may leave tests,
// blending or masks set, so the state that could drop or alter pixels is reset first.
void GlBackend::SmoothEdges(GLuint sceneColor) {
  frame_.Bind();
  glViewport(0, 0, frame_.width(), frame_.height());
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  edgeSmooth_.Use();
  glUniform1i(edgeSmooth_.Loc("uScene"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneColor);
  glBindVertexArray(fullScreenVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  // Depth writes go back on because a later depth clear would otherwise have no effect.
  glDepthMask(GL_TRUE);
  ++stats_.drawCalls;
}

void GlBackend::DrawReadout(int w, int h) {
  char line[160];
  // snprintf cuts the text at the buffer's size, so a long quality level name shortens the line
  // instead of overrunning it.
  std::snprintf(line, sizeof line, "%.1f ms  %.0f fps  render %.1f ms  draws %d  tris %d  %s %dx%d",
                smoothedFrameMs_, smoothedFrameMs_ > 0 ? 1000.0 / smoothedFrameMs_ : 0.0, smoothedRenderMs_,
                stats_.drawCalls, stats_.triangles,
                QualitySettings::Level(QualitySettings::GetQualityLevel()).name.c_str(), w, h);
  Font* font = Font::Default().get();
  if (!font->valid()) return;
  TextSettings s;
  s.font = font;
  s.fontSize = 16;
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  TextLayoutResult r;
  TextLayout::Layout(line, s, r);
  readout_.Clear();
  const float pad = 6;
  // The panel sits in the top-left corner, with y running up. For h 720 and text height 20 it
  // spans y 688 to 720, and the text starts at 694.
  readout_.AddRect({0, h - r.height - 2 * pad, r.width + 2 * pad, r.height + 2 * pad}, Color(0, 0, 0, 0.6f));
  Matrix4x4 at = Matrix4x4::TRS({pad, h - pad - r.height, 0}, Quaternion::identity(), {1, 1, 1});
  readout_.AddText(r, *font, at, 1, Color(1, 1, 0.6f, 1), true);
  Matrix4x4 ortho = Matrix4x4::Ortho(0, static_cast<float>(w), 0, static_cast<float>(h), -1, 1);
  // The returned draw count is dropped, so the readout does not add itself to the statistics.
  ui_.Draw(readout_, ortho, *res_, 1, 1, false);
}

bool GlBackend::ReadFrame(std::vector<uint8_t>& rgba, int& w, int& h) {
  if (!frame_.valid()) return false;
  w = frame_.width();
  h = frame_.height();
  rgba.resize(static_cast<size_t>(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo());
  // Alignment 1 makes GL write rows without padding, matching the buffer's size of w * h * 4.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL's rows run bottom-up; images top-down.
  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows from the outside in; with an odd height such as 5, rows 0-4 and 1-3 swap and the
  // middle one stays.
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* a = rgba.data() + y * row;
    uint8_t* b = rgba.data() + (h - 1 - y) * row;
    std::copy(a, a + row, tmp.data());
    std::copy(b, b + row, a);
    std::copy(tmp.data(), tmp.data() + row, b);
  }
  return true;
}

// Attaches the texture to a temporary framebuffer, because glReadPixels reads from framebuffers.
// It returns false when there is no GL texture or the format cannot be attached. Rows stay in GL's
// order, unlike ReadFrame's.
bool GlBackend::ReadTexture(Texture& t, std::vector<uint8_t>& rgba) {
  GlTexture* g = res_->Find(t);
  if (!g || !g->tex) return false;
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->tex, 0);
  bool ok = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (ok) {
    rgba.resize(static_cast<size_t>(g->width) * g->height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, g->width, g->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  return ok;
}

void GlBackend::Finish() { glFinish(); }

}  // namespace eng::gl
