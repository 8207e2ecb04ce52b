/*
 * Turns the enabled canvases into triangles for the frame builder, once per Build call. Build
 * brings the layout up to date, then walks the root canvases from bottom to top and hands each
 * one's graphics to a Walker, which works out clip, colour and geometry. Images and raw images
 * become points and texture coordinates in two scratch buffers that Emit transforms and appends;
 * text goes through a layout kept on the Text and redone when its key changes. World-space
 * canvases fill one draw list, all others the screen list. Draw order is simply the order of
 * appending.
 */
#include "platform/ui/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/AssetDatabase.h"
#include "platform/render/Font.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/render/RichText.h"
#include "platform/ui/Text.h"

namespace eng {

namespace {

// The comma expression registers Build during static initialisation; the constant exists just to
// give that call a place to run.
const bool kInstalled = (FrameBuilder::SetUiBuilder(&CanvasRenderer::Build), true);

// [SECTION] image geometry

// Points where rays from `p` leave the rectangle, from angle a0 over `sweep` degrees, as a fan
// of triangles. The rectangle is convex and p lies in it, so one triangle per stretch between
// corners covers the swept part exactly.
void RadialFan(Rect r, Vector2 p, float a0, float sweep, std::vector<Vector2>& tri) {
  if (std::fabs(sweep) < 1e-4f) return;
  auto exitPoint = [&](float deg) {
    float a = deg * Mathf::Deg2Rad;
    Vector2 d{std::cos(a), std::sin(a)};
    // Takes the nearest side the ray is heading for. Nearly axis-parallel components are skipped
    // to avoid dividing by almost zero, and the clamp to 0 covers a pivot that rounding puts just
    // outside.
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (r.x + r.width - p.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (r.x - p.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (r.y + r.height - p.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (r.y - p.y) / d.y);
    t = std::max(0.0f, t);
    return Vector2{p.x + d.x * t, p.y + d.y * t};
  };
  // A corner's angle is moved into (lo, lo + 360] and kept if it lies below hi. From the centre of
  // a square with a0 = -90 and sweep = -180, the range is -270 to -90: the left corners land on
  // -225 and -135, the right ones fall outside, and three triangles cover the left half.
  float lo = std::min(a0, a0 + sweep), hi = std::max(a0, a0 + sweep);
  std::vector<float> angles{a0, a0 + sweep};
  const Vector2 corners[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height},
                              {r.x + r.width, r.y}};
  for (const Vector2& c : corners) {
    Vector2 d = c - p;
    // A corner that coincides with the pivot has no direction, and the fan does not need it.
    if (d.Magnitude() < 1e-5f) continue;
    float a = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
    while (a > lo) a -= 360;
    while (a <= lo) a += 360;
    for (; a < hi; a += 360) angles.push_back(a);
  }
  std::sort(angles.begin(), angles.end());
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    // Skips slivers, for instance where a corner falls on the start or end angle.
    if (angles[i + 1] - angles[i] < 1e-4f) continue;
    tri.push_back(p);
    tri.push_back(exitPoint(angles[i]));
    tri.push_back(exitPoint(angles[i + 1]));
  }
}

void QuadTris(Rect r, std::vector<Vector2>& tri) {
  Vector2 a{r.x, r.y}, b{r.x, r.y + r.height}, c{r.x + r.width, r.y + r.height}, d{r.x + r.width, r.y};
  tri.insert(tri.end(), {a, b, c, a, c, d});
}

// Texture coordinates of the points of `tri` mapped linearly from `area` onto `uvArea`.
void MapUv(const std::vector<Vector2>& tri, size_t from, Rect area, Rect uvArea, std::vector<Vector2>& uv) {
  // Starts at `from` so that earlier points keep their coordinates. Every point needs exactly one
  // entry, because Emit reads both buffers with the same index.
  for (size_t i = from; i < tri.size(); ++i) {
    float fx = area.width != 0 ? (tri[i].x - area.x) / area.width : 0;
    float fy = area.height != 0 ? (tri[i].y - area.y) / area.height : 0;
    uv.push_back({uvArea.x + fx * uvArea.width, uvArea.y + fy * uvArea.height});
  }
}

Rect SpriteUv(const Sprite* s) {
  // Without a usable texture the whole unit square is returned, which also avoids a division by
  // zero.
  if (!s || !s->texture() || s->texture()->width() <= 0 || s->texture()->height() <= 0) return {0, 0, 1, 1};
  float tw = static_cast<float>(s->texture()->width()), th = static_cast<float>(s->texture()->height());
  return {s->rect.x / tw, s->rect.y / th, s->rect.width / tw, s->rect.height / th};
}

void FilledTris(const Image& img, Rect r, std::vector<Vector2>& tri) {
  float f = img.fillAmountClamped();
  if (f <= 0) return;
  if (f >= 1) {
    QuadTris(r, tri);
    return;
  }
  // Masking keeps the origin a valid index into the four pivots. The two linear methods treat 1 as
  // the far side and any other value as the near one.
  int o = img.fillOrigin & 3;
  bool cw = img.fillClockwise;
  switch (img.fillMethod) {
    case FillMethod::Horizontal: {
      float w = r.width * f;
      QuadTris({o == 1 ? r.x + r.width - w : r.x, r.y, w, r.height}, tri);
      break;
    }
    case FillMethod::Vertical: {
      float h = r.height * f;
      QuadTris({r.x, o == 1 ? r.y + r.height - h : r.y, r.width, h}, tri);
      break;
    }
    case FillMethod::Radial90: {
      // Origins: bottom-left, top-left, top-right, bottom-right corner.
      const Vector2 pivots[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height},
                                 {r.x + r.width, r.y}};
      // a0 is the clockwise start; the other direction starts 90 degrees lower and sweeps up. At
      // the bottom-left corner, half filled, clockwise covers 90 down to 45 and counter-clockwise
      // 0 up to 45.
      float a0 = 90.0f - 90.0f * o;
      RadialFan(r, pivots[o], cw ? a0 : a0 - 90, cw ? -90 * f : 90 * f, tri);
      break;
    }
    case FillMethod::Radial180: {
      // Origins: bottom, left, top, right edge's middle.
      float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
      const Vector2 pivots[4] = {{cx, r.y}, {r.x, cy}, {cx, r.y + r.height}, {r.x + r.width, cy}};
      // Same scheme with a half turn: from the bottom edge, clockwise runs from 180 towards 0 and
      // counter-clockwise from 0 towards 180.
      float a0 = 180.0f - 90.0f * o;
      RadialFan(r, pivots[o], cw ? a0 : a0 - 180, cw ? -180 * f : 180 * f, tri);
      break;
    }
    case FillMethod::Radial360: {
      // Origins: bottom, right, top, left; the sweep starts there either way round.
      Vector2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
      RadialFan(r, c, -90.0f + 90.0f * o, cw ? -360 * f : 360 * f, tri);
      break;
    }
  }
}

// Splits [a, a+len] at `lo` from the start and `hi` from the end, shrinking both when they meet.
void Splits(float a, float len, float lo, float hi, float out[4]) {
  // Borders of 8 and 12 in a length of 10 are scaled by 0.5 to 4 and 6, so the middle part
  // vanishes and the cuts never cross.
  if (lo + hi > len && lo + hi > 0) {
    float k = len / (lo + hi);
    lo *= k;
    hi *= k;
  }
  out[0] = a;
  out[1] = a + lo;
  out[2] = a + len - hi;
  out[3] = a + len;
}

// [SECTION] fonts

Font* FontFor(const Text& t) {
  bool bold = t.fontStyle == FontStyle::Bold || t.fontStyle == FontStyle::BoldAndItalic;
  bool italic = t.fontStyle == FontStyle::Italic || t.fontStyle == FontStyle::BoldAndItalic;
  // The font style chooses among the default fonts only; a named font is returned as loaded.
  if (t.font.empty()) return Font::DefaultStyled(bold, italic).get();
  static std::map<std::string, std::shared_ptr<Font>, std::less<>> byName;
  auto it = byName.find(t.font);
  // A failed load is stored as a null entry, so the lookup and the warning happen once per name,
  // and later calls go straight to the default font.
  if (it == byName.end()) {
    std::string err;
    auto a = AssetDatabase::Main().Load(t.font, typeid(Font), &err);
    auto f = std::dynamic_pointer_cast<Font>(a);
    if (!f) Log::Warning("Text: font \"" + t.font + "\" not found, drawing with the default font");
    it = byName.emplace(t.font, f).first;
  }
  return it->second ? it->second.get() : Font::DefaultStyled(bold, italic).get();
}

// [SECTION] canvas walk

struct Walker {
  UiDrawList& out;
  bool screen;
  float ppu;          // canvas reference pixels per unit
  // Text is laid out at this many pixels per unit and scaled back by the inverse when drawn.
  float textDensity;  // raster pixels per canvas unit
  // Scratch buffers lent by BuildCanvas, cleared for each graphic; uv[i] belongs to tri[i].
  std::vector<Vector2>& tri;
  std::vector<Vector2>& uv;

  // The clip of the masks above `go` (not on it); false when nothing clips.
  bool MaskClip(const GameObject* go, Rect& clip) {
    // Intersects the screen rectangles of the enabled masks above. Masks that do not overlap give
    // a zero-sized clip and still return true, which tells Draw to skip the graphic rather than
    // draw it unclipped.
    bool any = false;
    for (const GameObject* g = go->parentObject(); g; g = g->parentObject()) {
      auto* m = g->GetComponent<Mask>();
      if (!m || !m->enabled()) continue;
      auto* rt = m->rectTransform();
      if (!rt) continue;
      Rect r = rt->ScreenRect();
      if (!any) {
        clip = r;
        any = true;
      } else {
        float x0 = std::max(clip.x, r.x), y0 = std::max(clip.y, r.y);
        float x1 = std::min(clip.x + clip.width, r.x + r.width), y1 = std::min(clip.y + clip.height, r.y + r.height);
        clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
      }
      if (g->GetComponent<Canvas>()) break;
    }
    return any;
  }

  void Emit(const Matrix4x4& m, Color c, Texture* tex) {
    if (tri.empty()) return;
    uint32_t base = out.Begin(tex);
    uint32_t rgba = UiDrawList::PackColor(c);
    for (size_t i = 0; i < tri.size(); ++i) {
      Vector3 p = m.MultiplyPoint3x4({tri[i].x, tri[i].y, 0});
      // Screen canvases are flat: depth left over from a rotated or shifted transform is dropped.
      if (screen) p.z = 0;
      out.AddVertex(p, uv[i], rgba);
      out.AddIndex(base + static_cast<uint32_t>(i));
    }
  }

  void Draw(Graphic& g) {
    RectTransform* rt = g.rectTransform();
    if (!rt) return;
    // Hides only the mask's own graphic; its children are still clipped, since MaskClip looks at
    // the Mask component.
    if (auto* m = g.GetComponent<Mask>(); m && m->enabled() && !m->showMaskGraphic) return;
    Color c = g.DrawColor();
    if (c.a <= 0.001f) return;
    Rect clip;
    bool clipped = MaskClip(g.gameObject(), clip);
    if (clipped && (clip.width <= 0 || clip.height <= 0)) return;
    // Set for every drawn graphic, clipped or not, so the clip of the previous one does not carry
    // over.
    out.SetClip(clipped, clip);
    const Matrix4x4& m = rt->localToWorldMatrix();
    tri.clear();
    uv.clear();
    // A graphic that is none of these three types draws nothing.
    if (auto* img = dynamic_cast<Image*>(&g)) {
      CanvasRenderer::ImageTriangles(*img, ppu, tri, uv);
      Emit(m, c, img->mainTexture());
    } else if (auto* raw = dynamic_cast<RawImage*>(&g)) {
      Rect r = rt->rect();
      QuadTris(r, tri);
      MapUv(tri, 0, r, raw->uvRect, uv);
      Emit(m, c, raw->mainTexture());
    } else if (auto* text = dynamic_cast<Text*>(&g)) {
      DrawText(*text, *rt, m, c);
    }
  }

  void DrawText(const Text& t, const RectTransform& rt, const Matrix4x4& m, Color c) {
    if (t.text().empty()) return;
    Font* font = FontFor(t);
    if (!font->valid()) return;
    Rect r = rt.rect();
    // The key must hold every input LayOut uses, or a stale layout would be drawn. Colour is left
    // out because it is applied while drawing, so a fade does not lay the text out again.
    Text::LayoutKey key;
    key.version = t.version;
    key.font = font;
    key.width = r.width;
    key.height = r.height;
    key.density = textDensity;
    key.fontSize = t.fontSize;
    key.bestFit = t.resizeTextForBestFit;
    // The size limits enter the key only with best fit on; otherwise changing them costs no new
    // layout.
    if (key.bestFit) {
      key.minSize = t.resizeTextMinSize;
      key.maxSize = t.resizeTextMaxSize;
    }
    key.lineSpacing = t.lineSpacing;
    key.alignment = t.alignment;
    key.horizontalOverflow = t.horizontalOverflow;
    key.verticalOverflow = t.verticalOverflow;
    key.richText = t.supportRichText;
    Text::DrawnLayout& d = t.drawnLayout();
    if (!d.valid || !(d.key == key)) LayOut(t, key, font, d);
    // Moves the origin to the rectangle's lower-left corner, where the layout's own coordinates
    // begin.
    Matrix4x4 origin = m * Matrix4x4::TRS({r.x, r.y, 0}, Quaternion::identity(), {1, 1, 1});
    const bool spans = !d.spanColors.empty();
    thread_local std::vector<Color> glyphColors;  // reused: this runs every frame
    if (spans) {
      glyphColors.resize(d.spanColors.size());
      for (size_t i = 0; i < d.spanColors.size(); ++i) {
        const Color& sc = d.spanColors[i];
        // Alpha -1 marks a glyph outside every span, which takes the text's colour whole. A span's
        // colour replaces it but is still faded by its alpha: 0.5 in a text at 0.5 gives 0.25.
        glyphColors[i] = sc.a < 0 ? c : Color(sc.r, sc.g, sc.b, sc.a * c.a);
      }
    }
    const size_t firstVertex = out.vertices.size();
    out.AddText(d.layout, *font, origin, 1.0f / textDensity, c, screen, spans ? &glyphColors : nullptr);
    if (screen)
      for (size_t i = firstVertex; i < out.vertices.size(); ++i) out.vertices[i].z = 0;
  }

  // Fits and lays the text out for `key` into its kept layout.
  static void LayOut(const Text& t, const Text::LayoutKey& key, Font* font, Text::DrawnLayout& d) {
    // Markup is drawn as its spans' colours, not as written, and is not measured.
    const bool rich = key.richText && t.text().find('<') != std::string::npos;
    RichText markup;
    if (rich) markup = RichText::Parse(t.text());
    const std::string& shown = rich ? markup.plain : t.text();
    TextSettings s;
    s.font = font;
    s.lineSpacing = key.lineSpacing;
    s.alignment = key.alignment;
    s.horizontalOverflow = key.horizontalOverflow;
    s.verticalOverflow = key.verticalOverflow;
    // Box and font size are scaled by the same density, so wrapping fits the canvas rectangle:
    // with density 2, a box 100 wide and size 14 are laid out as 200 and 28.
    s.size = {key.width * key.density, key.height * key.density};
    int size = key.fontSize;
    if (key.bestFit) size = TextLayout::BestFitSize(shown, s, key.minSize, key.maxSize, key.density);
    s.fontSize = std::max(1, size) * key.density;
    TextLayout::Layout(shown, s, d.layout);
    d.size = size;
    d.spanColors.clear();
    if (rich) SpanColors(markup, d.layout, d.spanColors);
    d.key = key;
    d.valid = true;
  }

  // One colour per laid-out glyph: glyphs follow the shown text's code points in order (line
  // breaks may drop some), so each takes the colour of the next code point that matches it.
  // Glyphs outside every span get alpha -1 (the text's own colour, applied when drawn).
  static void SpanColors(const RichText& markup, const TextLayoutResult& layout, std::vector<Color>& colors) {
    std::vector<char32_t> cps;
    const std::string& p = markup.plain;
    for (size_t i = 0; i < p.size();) {
      unsigned char b = static_cast<unsigned char>(p[i]);
      // The lead byte gives the UTF-8 length; a byte that is no valid lead counts as one code
      // point by itself. For E2 82 AC the length is 3, the lead keeps its low four bits, and the
      // result is 0x20AC. The bound on i + k stops at a sequence cut off by the end of the text.
      int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
      char32_t cp = n == 1 ? b : b & (0x3F >> (n - 1));
      for (int k = 1; k < n && i + k < p.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(p[i + k]) & 0x3F);
      cps.push_back(cp);
      i += n;
    }
    size_t cursor = 0;
    for (const TextGlyph& g : layout.glyphs) {
      // The search works on a copy of the cursor. A glyph with no match leaves the cursor in
      // place, so the glyphs after it can still find their colours.
      size_t at = cursor;
      while (at < cps.size() && cps[at] != g.cp) ++at;
      Color col(0, 0, 0, -1);
      if (at < cps.size()) {
        if (at < markup.colors.size() && markup.colors[at]) col = *markup.colors[at];
        cursor = at + 1;
      }
      colors.push_back(col);
    }
  }
};

}  // namespace

// Appends the image's triangles and matching texture coordinates to both buffers, which must be
// equally long on entry. Filled images are mapped over the full rectangle, so a partial fill
// uncovers the picture instead of squeezing it. Sliced images become up to nine cells, tiled ones
// a grid cut off at the right and top edges.
void CanvasRenderer::ImageTriangles(const Image& img, float refPpu, std::vector<Vector2>& tri,
                                    std::vector<Vector2>& uv) {
  Rect r = img.DrawRect();
  const Sprite* sp = img.sprite.get();
  Rect suv = SpriteUv(sp);
  size_t from = tri.size();
  ImageType type = img.type;
  // The sliced and tiled cases read the sprite without a null check and rely on this fallback.
  if (!sp && (type == ImageType::Sliced || type == ImageType::Tiled)) type = ImageType::Simple;
  switch (type) {
    case ImageType::Simple:
      QuadTris(r, tri);
      MapUv(tri, from, r, suv, uv);
      return;
    case ImageType::Filled:
      FilledTris(img, r, tri);
      MapUv(tri, from, r, suv, uv);
      return;
    case ImageType::Sliced: {
      // Borders keep their size in canvas units: pixels over the sprite's density.
      float k = sp->pixelsPerUnit > 0 ? refPpu / sp->pixelsPerUnit : 1;
      float xs[4], ys[4], us[4], vs[4];
      Splits(r.x, r.width, sp->borderLeft * k, sp->borderRight * k, xs);
      Splits(r.y, r.height, sp->borderBottom * k, sp->borderTop * k, ys);
      float tw = sp->texture() && sp->texture()->width() > 0 ? float(sp->texture()->width()) : 1;
      float th = sp->texture() && sp->texture()->height() > 0 ? float(sp->texture()->height()) : 1;
      // Texture cuts are fractions of the whole texture and do not use k, so a border squeezed by
      // a small rectangle still shows its full strip of the sprite.
      Splits(suv.x, suv.width, sp->borderLeft / tw, sp->borderRight / tw, us);
      Splits(suv.y, suv.height, sp->borderBottom / th, sp->borderTop / th, vs);
      for (int iy = 0; iy < 3; ++iy)
        for (int ix = 0; ix < 3; ++ix) {
          if (ix == 1 && iy == 1 && !img.fillCenter) continue;
          Rect cell{xs[ix], ys[iy], xs[ix + 1] - xs[ix], ys[iy + 1] - ys[iy]};
          if (cell.width <= 0 || cell.height <= 0) continue;
          size_t at = tri.size();
          QuadTris(cell, tri);
          MapUv(tri, at, cell, {us[ix], vs[iy], us[ix + 1] - us[ix], vs[iy + 1] - vs[iy]}, uv);
        }
      return;
    }
    case ImageType::Tiled: {
      float k = sp->pixelsPerUnit > 0 ? refPpu / sp->pixelsPerUnit : 1;
      // A tile is at least 1/64 of the rectangle in each direction, which bounds the triangle
      // count: a 4 unit tile in a width of 1000 grows to 15.625.
      float tw = std::max(sp->rect.width * k, r.width / 64), th = std::max(sp->rect.height * k, r.height / 64);
      // A step of zero would keep the loops below from ending.
      if (tw <= 0 || th <= 0) return;
      for (float y = r.y; y < r.y + r.height - 1e-4f; y += th)
        for (float x = r.x; x < r.x + r.width - 1e-4f; x += tw) {
          Rect cell{x, y, std::min(tw, r.x + r.width - x), std::min(th, r.y + r.height - y)};
          size_t at = tri.size();
          QuadTris(cell, tri);
          // Mapped against the full tile rather than the cut cell: in a width of 25 with tiles of
          // 10, the last cell is 5 wide and shows the left half of the sprite.
          MapUv(tri, at, {x, y, tw, th}, suv, uv);
        }
      return;
    }
  }
}

float CanvasRenderer::TextPixelsPerUnit(const Canvas& root) {
  if (root.renderMode == RenderMode::WorldSpace) {
    // World canvases are usually scaled down a lot; rasterise for about a screen's worth.
    float s = root.transform() ? root.transform()->lossyScale().y : 1;
    // A vertical scale of 0.003 gives 2.16 and 0.01 gives 7.2, held to 4; a zero or negative scale
    // gives 1.
    return Mathf::Clamp(s > 0 ? 720.0f * s : 1.0f, 1.0f, 4.0f);
  }
  // The lower bound matters because DrawText divides by this value.
  return std::max(0.01f, root.scaleFactor());
}

void CanvasRenderer::BuildCanvas(Canvas& root, UiDrawList& out) {
  // Scratch buffers live on: the UI is rebuilt every frame.
  thread_local std::vector<Vector2> tri, uv;
  // The values follow the order in which Walker declares its fields.
  Walker w{out, root.renderMode != RenderMode::WorldSpace, root.referencePixelsPerUnit,
           TextPixelsPerUnit(root), tri, uv};
  thread_local std::vector<Graphic*> graphics;
  // CollectGraphics appends, so the reused buffer has to be emptied first.
  graphics.clear();
  root.CollectGraphics(graphics);
  for (Graphic* g : graphics) w.Draw(*g);
  // Leaves the list unclipped for whatever is added after this canvas.
  out.SetClip(false);
}

void CanvasRenderer::Build(UiDrawList& screen, UiDrawList& world) {
  screen.Clear();
  world.Clear();
  // Layout comes first because the walk reads rectangles, matrices and scale factors. The roots
  // are queried afresh afterwards, so the walk sees the canvases as the layout pass left them.
  Canvas::UpdateLayoutAll();
  thread_local std::vector<Canvas*> roots;
  Canvas::RootCanvasesInDrawOrder(roots);
  for (Canvas* c : roots) BuildCanvas(*c, c->renderMode == RenderMode::WorldSpace ? world : screen);
}

}  // namespace eng
