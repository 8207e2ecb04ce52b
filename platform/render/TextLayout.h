#pragma once
// Where the glyphs of a text go inside a rectangle: UTF-8 decoding, line breaking at spaces and
// newlines (a word wider than the line is split between characters), alignment and line
// spacing. Pure computation on font metrics, so it runs headless; UI text and world text draw
// from its result. Text arrives in display order: right-to-left strings are already turned
// into visual order (and Arabic into presentation forms) by the localisation layer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/TextEnums.h"

namespace eng {

class Font;

struct TextSettings {
  Font* font = nullptr;       // nullptr: Font::Default()
  float fontSize = 14;        // pixels per em as drawn
  float lineSpacing = 1;      // multiple of the font's line height
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  Vector2 size;               // the rectangle, pixels (width, height)
};

// One glyph: its pen position (x from the rectangle's left edge, baseline up from its bottom).
struct TextGlyph {
  char32_t cp = 0;
  float x = 0;
  float baseline = 0;
  float advance = 0;
  int line = 0;
};

struct TextLine {
  int first = 0;  // index into glyphs
  int count = 0;
  float x = 0;      // left edge after alignment
  float width = 0;  // without trailing spaces
  float baseline = 0;
};

struct TextLayoutResult {
  std::vector<TextGlyph> glyphs;  // spaces included, newlines not
  std::vector<TextLine> lines;
  float width = 0;   // widest line
  float height = 0;  // from the first line's ascent to the last line's descent
  int pixelSize = 0;  // the size glyphs are rasterised at
  float scale = 1;    // drawn size / pixelSize (above Font::kMaxPixelSize)
  bool truncated = false;  // lines were dropped to fit the height
};

class TextLayout {
 public:
  // Lays `utf8` out; reuses the buffers of `out`.
  static void Layout(std::string_view utf8, const TextSettings& s, TextLayoutResult& out);
  // Width and height of the text laid out without wrapping (the rectangle's size is ignored).
  static Vector2 PreferredSize(std::string_view utf8, const TextSettings& s);
  // The largest whole size in minSize..maxSize at which the text fits the rectangle without
  // splitting words or dropping lines (minSize when none fits). `density` is drawn pixels per
  // size unit: the text is measured at size * density in `s.size`, as it will be drawn, because
  // glyph advances do not shrink in proportion at small pixel sizes.
  static int BestFitSize(std::string_view utf8, TextSettings s, int minSize, int maxSize, float density = 1);
  // Code points of a UTF-8 string; malformed bytes become U+FFFD.
  static std::u32string DecodeUtf8(std::string_view utf8);
};

}  // namespace eng
