#pragma once
// A typeface for drawing text: FreeType faces (a main one plus fallbacks for scripts it lacks)
// and a glyph atlas. Glyphs are rasterised on first use at the pixel size asked for into the
// atlas, a Texture (white, coverage in alpha) that the renderer uploads like any other. Nothing
// here needs a GPU, so text layout and its tests run headless.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/data/Asset.h"
#include "platform/render/Texture.h"

namespace eng {

// One rasterised glyph: its place in the atlas (pixels, y up from the atlas bottom) and metrics
// in pixels at the size it was made for. Glyphs without ink (space) have w = h = 0.
struct GlyphInfo {
  int x = 0, y = 0, w = 0, h = 0;
  float left = 0;  // pen to the bitmap's left edge
  float top = 0;   // baseline to the bitmap's top edge (up)
  float advance = 0;
  bool found = false;  // false: no face has it; the box of .notdef is drawn
};

class Font : public Asset {
 public:
  const char* AssetKind() const override { return "Font"; }
  ~Font() override;

  // DejaVu Sans with Noto Sans Arabic and Noto Sans behind it (shared). Never nullptr; when no
  // font file can be opened it is an empty font that lays out nothing and logs why once.
  static std::shared_ptr<Font> Default();
  // The default family in bold and/or oblique (Default() when that face is missing).
  static std::shared_ptr<Font> DefaultStyled(bool bold, bool italic);
  // A font file (TTF/OTF) with the default fallbacks behind it; nullptr with `error` on failure.
  static std::shared_ptr<Font> FromFile(const std::string& path, std::string* error = nullptr);

  bool valid() const { return !faces_.empty(); }
  // Line metrics at `pixelSize` pixels per em: ascent above and descent below the baseline
  // (both positive) and the distance between baselines.
  float Ascent(int pixelSize);
  float Descent(int pixelSize);
  float LineHeight(int pixelSize);
  // Horizontal advance of one code point (no rasterising).
  float Advance(char32_t cp, int pixelSize);
  // True when one of the faces has a glyph for `cp`.
  bool HasGlyph(char32_t cp);
  // The glyph rasterised into the atlas (made on first use).
  const GlyphInfo& Glyph(char32_t cp, int pixelSize);
  // The atlas texture; it can grow, so texture coordinates are worked out when drawing.
  Texture* atlas() { return &atlas_; }

  // Largest pixel size glyphs are rasterised at; bigger text scales them up.
  static constexpr int kMaxPixelSize = 160;

 private:
  struct Face;
  Font();
  bool AddFace(const std::string& path, std::string* error);
  Face* FaceFor(char32_t cp);
  bool SetSize(Face& f, int px);
  bool Pack(int w, int h, int& x, int& y);
  void Grow();

  std::vector<std::unique_ptr<Face>> faces_;
  std::unordered_map<uint64_t, GlyphInfo> glyphs_;
  std::unordered_map<uint64_t, float> advances_;
  std::unordered_map<char32_t, int> faceOf_;  // -1: none has it
  Texture atlas_;
  int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
};

}  // namespace eng
