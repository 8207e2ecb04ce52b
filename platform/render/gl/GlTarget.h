#pragma once
// A framebuffer the renderer draws into: colour (a texture when single-sampled, so it can be
// read or shown; a renderbuffer when multisampled) plus an optional depth-stencil buffer.
#include <epoxy/gl.h>

namespace eng::gl {

class GlTarget {
 public:
  GlTarget() = default;
  GlTarget(const GlTarget&) = delete;
  GlTarget& operator=(const GlTarget&) = delete;
  ~GlTarget() { Release(); }

  // (Re)makes the buffers when the size or sample count changed; false when incomplete.
  bool Ensure(int width, int height, int samples, bool depthStencil);
  void Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }
  void Release();

  GLuint fbo() const { return fbo_; }
  GLuint colorTexture() const { return colorTex_; }
  int width() const { return w_; }
  int height() const { return h_; }
  int samples() const { return samples_; }
  bool valid() const { return fbo_ != 0; }

 private:
  GLuint fbo_ = 0, colorTex_ = 0, colorRb_ = 0, depthRb_ = 0;
  int w_ = 0, h_ = 0, samples_ = 0;
  bool depth_ = false;
};

}  // namespace eng::gl
