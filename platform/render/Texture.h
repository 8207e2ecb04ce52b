#pragma once
// A CPU-side RGBA8 texture. Code that changes pixels calls Apply(), which bumps `version` so the
// renderer re-uploads it on the next frame (painting and washing change textures every frame).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/data/Asset.h"

namespace eng {

// How a texture is sampled when it shows smaller than its pixels: from its own pixels only
// (code-made textures that change often: paint masks, text atlases, render targets), from the
// nearest of a chain of halved copies made at upload, or blended between the two nearest copies.
enum class TextureMipmaps : uint8_t { None, Nearest, Trilinear };

class Texture : public Asset {
 public:
  Texture() = default;
  Texture(int w, int h, Color fill = Color::white());
  // Hands the GPU copy (if any) back to the renderer.
  ~Texture() override;
  const char* AssetKind() const override { return "Texture"; }

  int width() const { return width_; }
  int height() const { return height_; }
  void Resize(int w, int h, Color fill = Color::white());
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // Texture coordinate (0..1, origin bottom-left) to the pixel under it, clamped.
  Color GetPixelBilinear(float u, float v) const;
  void Fill(Color c);
  // Decodes PNG or JPEG bytes (stb_image); false and unchanged on bad data. A decoded image
  // is sampled trilinear from mipmaps.
  bool LoadImage(const std::vector<uint8_t>& bytes);
  bool LoadFile(const std::string& filePath);
  // Marks the pixels changed: the renderer uploads them again.
  void Apply() {
    ++version;
    dirty.all = true;
  }
  // Marks only the w x h pixels at (x, y) changed: the renderer uploads just that part (painting
  // touches a few texels per frame of a large texture).
  void ApplyRegion(int x, int y, int w, int h);
  std::vector<uint8_t>& pixels() { return pixels_; }  // row 0 is the bottom row, RGBA8
  const std::vector<uint8_t>& pixels() const { return pixels_; }

  uint32_t version = 1;
  // Pixels changed since the renderer's last upload (it resets this after uploading).
  struct DirtyRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive; empty when x0 >= x1
    bool all = true;
  } dirty;
  bool filterPoint = false;
  bool repeat = true;
  // Images decoded from files start Trilinear; a model's sampler may ask for less.
  TextureMipmaps mipmaps = TextureMipmaps::None;
  // Renderer-side handle; 0 until uploaded. A copied texture carries its source's handle,
  // which the renderer tells apart by owner and replaces.
  uint32_t gpuHandle = 0;
  uint32_t gpuVersion = 0;
  // Set by the GPU back-end: called when a texture with a handle is destroyed.
  static void (*onGpuRelease)(Texture* t);

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace eng
