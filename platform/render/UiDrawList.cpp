/*
 * Collects UI triangles in shared vertex and index arrays, cut into commands wherever the texture
 * or clip changes. Each primitive calls Begin first, which opens or reuses a command and returns
 * the base for its indices, then appends vertices and indices. Clip state applies to what is added
 * later, so SetClip must come before the primitives it should cut.
 */
#include "platform/render/UiDrawList.h"

#include <cmath>

#include "platform/render/Font.h"
#include "platform/render/Texture.h"

namespace eng {

// Red lands in the lowest byte, the order AddVertex unpacks. Color(1, 0.5, 0, 1) gives 0xFF0080FF.
uint32_t UiDrawList::PackColor(Color c) {
  auto b = [](float v) { return static_cast<uint32_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

void UiDrawList::Clear() {
  vertices.clear();
  indices.clear();
  commands.clear();
  clipOn_ = false;
}

void UiDrawList::SetClip(bool on, Rect r) {
  clipOn_ = on;
  clip_ = r;
}

// Two quads with the same texture and clip share one command of 12 indices, with bases 0 and 4; a
// third with another texture opens a command at firstIndex 12. The stored rectangle is compared
// only while clipping is on, so a leftover one does not split batches.
uint32_t UiDrawList::Begin(Texture* t) {
  bool same = !commands.empty();
  if (same) {
    const UiDrawCmd& last = commands.back();
    same = last.texture == t && last.clip == clipOn_ &&
           (!clipOn_ || (last.clipRect.x == clip_.x && last.clipRect.y == clip_.y &&
                         last.clipRect.width == clip_.width && last.clipRect.height == clip_.height));
  }
  if (!same) {
    UiDrawCmd cmd;
    cmd.texture = t;
    cmd.firstIndex = static_cast<uint32_t>(indices.size());
    cmd.clip = clipOn_;
    cmd.clipRect = clip_;
    commands.push_back(cmd);
  }
  return static_cast<uint32_t>(vertices.size());
}

void UiDrawList::AddQuad(const Vector3 p[4], const Vector2 uv[4], Color c, Texture* t) {
  uint32_t base = Begin(t);
  uint32_t rgba = PackColor(c);
  for (int i = 0; i < 4; ++i) AddVertex(p[i], uv[i], rgba);
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) AddIndex(base + i);
}

void UiDrawList::AddRect(Rect r, Color c, Texture* t, Rect uv) {
  const Vector3 p[4] = {{r.x, r.y, 0}, {r.x, r.y + r.height, 0}, {r.x + r.width, r.y + r.height, 0},
                        {r.x + r.width, r.y, 0}};
  const Vector2 q[4] = {{uv.x, uv.y}, {uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y + uv.height},
                        {uv.x + uv.width, uv.y}};
  AddQuad(p, q, c, t);
}

void UiDrawList::AddText(const TextLayoutResult& layout, Font& font, const Matrix4x4& m, float upp, Color c,
                         bool snap, const std::vector<Color>* glyphColors) {
  if (layout.glyphs.empty()) return;
  Texture* atlas = font.atlas();
  const float k = layout.scale;  // layout pixels per raster pixel
  // Rasterise first: the atlas may grow while glyphs are added, which changes coordinates.
  for (const TextGlyph& g : layout.glyphs) font.Glyph(g.cp, layout.pixelSize);
  const float aw = static_cast<float>(atlas->width()), ah = static_cast<float>(atlas->height());
  // Snapping needs no rotation or skew and one layout pixel per list unit; otherwise moving to
  // whole units would distort the text.
  const bool translateOnly = snap && std::fabs(m.m[1]) < 1e-6f && std::fabs(m.m[4]) < 1e-6f &&
                             std::fabs(m.m[0] * upp - 1) < 1e-4f && std::fabs(m.m[5] * upp - 1) < 1e-4f;
  uint32_t rgba = PackColor(c);
  // A colour list of the wrong length is ignored, and all glyphs take `c`.
  if (glyphColors && glyphColors->size() != layout.glyphs.size()) glyphColors = nullptr;
  for (size_t gIndex = 0; gIndex < layout.glyphs.size(); ++gIndex) {
    const TextGlyph& g = layout.glyphs[gIndex];
    if (glyphColors) rgba = PackColor((*glyphColors)[gIndex]);
    const GlyphInfo& gi = font.Glyph(g.cp, layout.pixelSize);
    if (gi.w == 0 || gi.h == 0) continue;
    // `top` is measured up from the baseline. With baseline 100, top 12, height 15 and k 0.5, y1
    // is 106 and y0 is 98.5.
    float x0 = g.x + gi.left * k, y1 = g.baseline + gi.top * k;
    float x1 = x0 + gi.w * k, y0 = y1 - gi.h * k;
    Vector3 p[4] = {m.MultiplyPoint3x4({x0 * upp, y0 * upp, 0}), m.MultiplyPoint3x4({x0 * upp, y1 * upp, 0}),
                    m.MultiplyPoint3x4({x1 * upp, y1 * upp, 0}), m.MultiplyPoint3x4({x1 * upp, y0 * upp, 0})};
    if (translateOnly) {
      // The whole quad shifts by one offset, aligning its left and top edges. Rounding each corner
      // would change the glyph's size.
      float dx = std::round(p[0].x) - p[0].x, dy = std::round(p[1].y) - p[1].y;
      for (auto& v : p) v += Vector3{dx, dy, 0};
    }
    float u0 = gi.x / aw, u1 = (gi.x + gi.w) / aw, v0 = gi.y / ah, v1 = (gi.y + gi.h) / ah;
    uint32_t base = Begin(atlas);
    AddVertex(p[0], {u0, v0}, rgba);
    AddVertex(p[1], {u0, v1}, rgba);
    AddVertex(p[2], {u1, v1}, rgba);
    AddVertex(p[3], {u1, v0}, rgba);
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) AddIndex(base + i);
  }
}

}  // namespace eng
