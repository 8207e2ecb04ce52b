/*
 * Keeps an RGBA8 pixel array on the CPU and records what changed in it, so the renderer can upload
 * again. Resize, Fill and LoadImage end in Apply, while SetPixel leaves the marking to its caller,
 * who follows a batch of writes with Apply or ApplyRegion. LoadFile only reads the bytes and
 * passes them to LoadImage. The sprite factory sits here too.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/render/Sprite.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO_UNUSED
#include <stb_image.h>

namespace eng {

void (*Texture::onGpuRelease)(Texture*) = nullptr;

Texture::Texture(int w, int h, Color fill) { Resize(w, h, fill); }

Texture::~Texture() {
  if (gpuHandle && onGpuRelease) onGpuRelease(this);
}

// Drops the old pixels. A negative size becomes 0, which leaves an empty array that GetPixel
// answers with clear.
void Texture::Resize(int w, int h, Color fill) {
  width_ = w > 0 ? w : 0;
  height_ = h > 0 ? h : 0;
  pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  Fill(fill);
}

// Adding 0.5 rounds to nearest: 0.5 gives 128, which GetPixel returns as about 0.502.
static uint8_t ToByte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }

Color Texture::GetPixel(int x, int y) const {
  if (width_ == 0 || height_ == 0) return Color::clear();
  x = Mathf::Clamp(x, 0, width_ - 1);
  y = Mathf::Clamp(y, 0, height_ - 1);
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

Color Texture::GetPixelBilinear(float u, float v) const {
  return GetPixel(static_cast<int>(u * width_), static_cast<int>(v * height_));
}

void Texture::ApplyRegion(int x, int y, int w, int h) {
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
  ++version;
  if (x0 >= x1 || y0 >= y1) return;
  // An empty rectangle is replaced, not merged: a minimum with its zeros would stretch the region
  // to the origin. Otherwise the union is kept, so (2,2)-(4,4) and (8,8)-(9,9) become (2,2)-(9,9).
  if (dirty.x0 >= dirty.x1 || dirty.y0 >= dirty.y1) {
    dirty.x0 = x0, dirty.y0 = y0, dirty.x1 = x1, dirty.y1 = y1;
  } else {
    dirty.x0 = std::min(dirty.x0, x0);
    dirty.y0 = std::min(dirty.y0, y0);
    dirty.x1 = std::max(dirty.x1, x1);
    dirty.y1 = std::max(dirty.y1, y1);
  }
}

void Texture::Fill(Color c) {
  uint8_t b[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
  for (size_t i = 0; i < pixels_.size(); i += 4)
    for (int k = 0; k < 4; ++k) pixels_[i + k] = b[k];
  Apply();
}

bool Texture::LoadImage(const std::vector<uint8_t>& bytes) {
  // stb_image takes the length as an int, so the size is bounded before the cast.
  if (bytes.empty() || bytes.size() > (1u << 30)) return false;
  int w = 0, h = 0, n = 0;
  // Image files start at the top row, but row 0 here is the bottom one.
  stbi_set_flip_vertically_on_load(1);
  unsigned char* data =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data) return false;
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
    stbi_image_free(data);
    return false;
  }
  width_ = w;
  height_ = h;
  pixels_.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  mipmaps = TextureMipmaps::Trilinear;
  Apply();
  return true;
}

bool Texture::LoadFile(const std::string& filePath) {
  std::ifstream in(filePath, std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return LoadImage(bytes);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> tex, Rect rect, Vector2 pivot,
                                       float ppu) {
  auto s = std::make_shared<Sprite>();
  s->texture_ = std::move(tex);
  s->rect = rect;
  s->pivot = pivot;
  s->pixelsPerUnit = ppu;
  return s;
}

}  // namespace eng
