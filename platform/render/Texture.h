#pragma once
// A CPU-side RGBA8 texture. Code that changes pixels calls Apply(), which bumps `version` so the
// renderer re-uploads it on the next frame (painting and washing change textures every frame).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/data/Asset.h"

namespace eng {

class Texture : public Asset {
 public:
  Texture() = default;
  Texture(int w, int h, Color fill = Color::white());
  const char* AssetKind() const override { return "Texture"; }

  int width() const { return width_; }
  int height() const { return height_; }
  void Resize(int w, int h, Color fill = Color::white());
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // Texture coordinate (0..1, origin bottom-left) to the pixel under it, clamped.
  Color GetPixelBilinear(float u, float v) const;
  void Fill(Color c);
  // Decodes PNG or JPEG bytes (stb_image); false and unchanged on bad data.
  bool LoadImage(const std::vector<uint8_t>& bytes);
  bool LoadFile(const std::string& filePath);
  // Marks the pixels changed: the renderer uploads them again.
  void Apply() { ++version; }
  std::vector<uint8_t>& pixels() { return pixels_; }  // row 0 is the bottom row, RGBA8
  const std::vector<uint8_t>& pixels() const { return pixels_; }

  uint32_t version = 1;
  bool filterPoint = false;
  bool repeat = true;
  // Renderer-side handle; 0 until uploaded.
  uint32_t gpuHandle = 0;
  uint32_t gpuVersion = 0;

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace eng
