#pragma once
// The headless back-end: frames are counted, nothing is drawn and no GPU is touched.
#include "platform/render/RenderBackend.h"

namespace eng {

class NullRenderBackend : public RenderBackend {
 public:
  const char* name() const override { return "null"; }
  bool usesGpu() const override { return false; }
  void RenderFrame() override { ++stats_.frames; }
  bool ReadFrame(std::vector<uint8_t>&, int&, int&) override { return false; }
  bool ReadTexture(Texture&, std::vector<uint8_t>&) override { return false; }
  const FrameStats& stats() const override { return stats_; }

 private:
  FrameStats stats_;
};

}  // namespace eng
