/*
 * Keeps the created flag of a texture that can be drawn into, and gives its GPU storage back
 * through the release callback.
 */
#include "platform/render/RenderTexture.h"

namespace eng {

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : Texture(width, height, Color::clear()), depth(depthBits) {
  repeat = false;
}

bool RenderTexture::Create() {
  created_ = width() > 0 && height() > 0;
  return created_;
}

void RenderTexture::Release() {
  // Runs before the handle is zeroed, so the callback can still read it from the texture.
  if (gpuHandle && onGpuRelease) onGpuRelease(this);
  gpuHandle = 0;
  gpuVersion = 0;
  created_ = false;
}

}  // namespace eng
