/*
 * Owns one framebuffer and its attachments. Ensure reuses them while size, sample count and depth
 * choice match, and otherwise releases and rebuilds them; Release returns every field but the
 * depth flag to zero. These calls need the GL context current, and a rebuild that succeeds leaves
 * the new framebuffer bound.
 */
#include "platform/render/gl/GlTarget.h"

namespace eng::gl {

void GlTarget::Release() {
  if (colorTex_) glDeleteTextures(1, &colorTex_);
  if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
  if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  fbo_ = colorTex_ = colorRb_ = depthRb_ = 0;
  w_ = h_ = samples_ = 0;
}

bool GlTarget::Ensure(int w, int h, int samples, bool depthStencil) {
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  if (samples < 1) samples = 1;
  if (fbo_ && w == w_ && h == h_ && samples == samples_ && depthStencil == depth_) return true;
  Release();
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  if (samples > maxSamples) samples = maxSamples > 0 ? maxSamples : 1;
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (samples > 1) {
    glGenRenderbuffers(1, &colorRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
  } else {
    glGenTextures(1, &colorTex_);
    glBindTexture(GL_TEXTURE_2D, colorTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // No mipmaps are made, and GL's default minifying filter expects them; without this line the
    // texture would be incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
  }
  if (depthStencil) {
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    // Depth must have the same sample count as colour, or the framebuffer is incomplete.
    if (samples > 1)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  }
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  w_ = w;
  h_ = h;
  samples_ = samples;
  depth_ = depthStencil;
  // Releasing also zeroes fbo_, so valid() turns false and the next Ensure tries again instead of
  // returning early.
  if (!ok) Release();
  return ok;
}

}  // namespace eng::gl
