#pragma once
// Triangles for the UI pass, built on the CPU each frame: coloured, textured vertices and draw
// commands that change texture or clip rectangle. Screen canvases fill one list in screen
// pixels (origin bottom-left); world-space canvases and world texts fill lists in world space.
// Buffers keep their capacity between frames. Nothing here needs a GPU.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Rect.h"
#include "platform/render/TextLayout.h"

namespace eng {

class Font;
class Texture;

struct UiVertex {
  float x, y, z;
  float u, v;
  uint8_t r, g, b, a;
};

struct UiDrawCmd {
  Texture* texture = nullptr;  // nullptr: plain white
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  bool clip = false;
  Rect clipRect;  // screen pixels
};

class UiDrawList {
 public:
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiDrawCmd> commands;

  void Clear();
  bool empty() const { return indices.empty(); }
  // Clip rectangle (screen pixels) for what is added next; off draws everything.
  void SetClip(bool on, Rect r = {});
  // Starts a primitive of `vertexCount` vertices with texture `t`; returns the first vertex
  // index to add indices against. Vertices are appended by the caller.
  uint32_t Begin(Texture* t);
  void AddVertex(Vector3 p, Vector2 uv, uint32_t rgba) {
    vertices.push_back({p.x, p.y, p.z, uv.x, uv.y, static_cast<uint8_t>(rgba), static_cast<uint8_t>(rgba >> 8),
                        static_cast<uint8_t>(rgba >> 16), static_cast<uint8_t>(rgba >> 24)});
  }
  void AddIndex(uint32_t i) {
    indices.push_back(i);
    ++commands.back().indexCount;
  }
  // A quad from its corners lower-left, upper-left, upper-right, lower-right.
  void AddQuad(const Vector3 p[4], const Vector2 uv[4], Color c, Texture* t);
  // An axis-aligned rectangle in the list's plane (z = 0).
  void AddRect(Rect r, Color c, Texture* t = nullptr, Rect uv = {0, 0, 1, 1});

  // Glyph quads of a layout: pen positions are in the layout's pixels; `toList` maps them
  // (times `unitsPerPixel`) into the list's space. `snap` rounds screen positions to whole
  // pixels for crisp text when the mapping is a plain translation.
  // `glyphColors`, when given, holds one colour per glyph of the layout (rich-text spans).
  void AddText(const TextLayoutResult& layout, Font& font, const Matrix4x4& toList, float unitsPerPixel,
               Color c, bool snap, const std::vector<Color>* glyphColors = nullptr);

  static uint32_t PackColor(Color c);

 private:
  bool clipOn_ = false;
  Rect clip_;
};

}  // namespace eng
