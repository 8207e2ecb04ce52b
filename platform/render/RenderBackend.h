#pragma once
// What the renderer needs from a drawing back-end: OpenGL (gl/) for windows and offscreen
// screenshots, or the null back-end for headless runs, which never touches a GPU.
#include <cstdint>
#include <vector>

namespace eng {

class Texture;

// Figures of the last frame.
struct FrameStats {
  double frameMs = 0;   // wall time between the last two frames
  double renderMs = 0;  // time spent in RenderFrame (CPU side, plus the wait for the GPU if asked)
  int drawCalls = 0;
  int triangles = 0;
  int width = 0, height = 0;
  int frames = 0;       // frames drawn since start
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual const char* name() const = 0;
  virtual bool usesGpu() const = 0;
  // Draws every camera and canvas into the frame.
  virtual void RenderFrame() = 0;
  // The last frame as RGBA8, top row first. False when there is none.
  virtual bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
  // A texture's GPU contents (what a camera drew into a render target) as RGBA8, bottom row
  // first, the way Texture stores pixels. False when the texture has no GPU copy.
  virtual bool ReadTexture(Texture& t, std::vector<uint8_t>& rgba) = 0;
  // Waits until the GPU has finished the frame (benchmarks).
  virtual void Finish() {}
  virtual const FrameStats& stats() const = 0;
  // "GL 4.5 (Core Profile) Mesa 22.3.6 / llvmpipe" or the like.
  virtual const char* description() const { return name(); }
};

}  // namespace eng
