#pragma once
// A texture the GPU draws into: a camera whose targetTexture is this renders here, and a UI raw
// image can show it. CPU pixels still work the usual way (SetPixel / pixels() + Apply upload them
// over whatever was drawn), which is how decoded video frames reach it.
#include "platform/render/Texture.h"

namespace eng {

class RenderTexture : public Texture {
 public:
  // `depth` is the depth buffer's bits: 0 (none), 16 or 24.
  RenderTexture(int width, int height, int depth = 24);
  const char* AssetKind() const override { return "RenderTexture"; }

  int depth = 24;
  // Makes the target usable (GPU storage is made on the next frame that draws or shows it).
  bool Create();
  // Frees the GPU storage; Create() or the next use makes it again.
  void Release();
  bool IsCreated() const { return created_; }
  // Bumped by the renderer each time a camera has drawn into this target.
  uint32_t renderCount = 0;

 private:
  bool created_ = false;
};

}  // namespace eng
