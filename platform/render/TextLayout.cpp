/*
 * Turns UTF-8 text into positioned glyphs in a rectangle, with y measured up from its bottom.
 * Layout decodes the text, has BreakLines cut it into ranges, drops the lines that do not fit and
 * places the others by the anchor. PreferredSize takes the same path with both limits off, while
 * BestFitSize searches for a size using BreakLines alone. Scratch buffers are thread-local and
 * keep their capacity, so each call overwrites what the previous one on its thread left there.
 */
#include "platform/render/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Font.h"

namespace eng {

namespace {

// The lead byte's high bits give the sequence length, 0 meaning it cannot start one. A malformed
// sequence yields one U+FFFD and advances a single byte, so a good character right after a broken
// one is still found.
void DecodeInto(std::string_view s, std::u32string& out) {
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits: for two bytes 0x7F >> 2 is 0x1F. C3 A9 gives 3,
    // then 3 << 6 | 0x29, which is U+00E9.
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past the code space are malformed too.
    static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
}

}  // namespace

std::u32string TextLayout::DecodeUtf8(std::string_view s) {
  std::u32string out;
  DecodeInto(s, out);
  return out;
}

namespace {

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0; }

// The font is asked at the whole size `px` and the answer multiplied by `scale` to get drawn
// pixels.
struct Metrics {
  Font* font;
  int px;
  float scale;
  float Advance(char32_t c) const {
    // A tab is a fixed four spaces wide, not a jump to a tab stop.
    if (c == '\t') return font->Advance(' ', px) * 4 * scale;
    return font->Advance(c, px) * scale;
  }
};

// Splits `text` into lines of at most `maxWidth` (no limit when < 0). Each line is a range of
// code points; trailing spaces stay in the range but not in the width.
struct Range {
  size_t begin, end;
  float width;
  bool splitWord;
};

// Greedy: when a character would pass maxWidth, the line ends at its last run of spaces, or just
// before the character if there is none. With advances of 10 and a maxWidth of 45, "ab cdef"
// overflows at 'd' (40 + 10), so the first line is "ab", width 20, and the next starts at 'c'.
void BreakLines(const std::u32string& text, const Metrics& m, float maxWidth, std::vector<Range>& out) {
  out.clear();
  const size_t n = text.size();
  size_t i = 0, lineStart = 0;
  float pen = 0, width = 0;  // with and without trailing spaces
  size_t breakAt = std::u32string::npos;  // first space of the line's last run of spaces
  float widthAtBreak = 0;
  auto startLine = [&](size_t at) {
    lineStart = i = at;
    pen = width = 0;
    breakAt = std::u32string::npos;
  };
  while (i < n) {
    char32_t c = text[i];
    if (c == '\n') {
      out.push_back({lineStart, i, width, false});
      startLine(i + 1);
      continue;
    }
    if (c == '\r') {
      ++i;
      continue;
    }
    float adv = m.Advance(c);
    if (IsSpace(c)) {
      if (i == lineStart || !IsSpace(text[i - 1])) {
        breakAt = i;
        widthAtBreak = width;
      }
      pen += adv;
      ++i;
      continue;
    }
    // Requiring i > lineStart puts at least one character on each wrapped line, so a box narrower
    // than a glyph cannot loop forever. The 0.01 absorbs float rounding.
    if (maxWidth >= 0 && pen + adv > maxWidth + 0.01f && i > lineStart) {
      // Spaces that open the line are no break point, as breaking there would give an empty line.
      if (breakAt != std::u32string::npos && breakAt > lineStart) {
        out.push_back({lineStart, breakAt, widthAtBreak, false});
        size_t next = breakAt;
        while (next < n && IsSpace(text[next])) ++next;
        startLine(next);
      } else {
        out.push_back({lineStart, i, width, true});  // one word wider than the line
        startLine(i);
      }
      // The character is not consumed yet: it is measured again against the new line.
      continue;
    }
    pen += adv;
    width = pen;
    ++i;
  }
  // Pushed even when empty, so there is always at least one range; Layout relies on that when it
  // indexes the first and last. Text ending in a newline gets an empty last line.
  out.push_back({lineStart, n, width, false});
}

// Rounds to a whole raster size within 1..kMaxPixelSize and lets the scale make up the difference.
// A size of 14.4 below the cap gives px 14 and a scale of about 1.029.
Metrics MetricsFor(const TextSettings& s) {
  Font* f = s.font ? s.font : Font::Default().get();
  float size = std::max(1.0f, s.fontSize);
  int px = std::max(1, static_cast<int>(std::lround(std::min(size, float(Font::kMaxPixelSize)))));
  return {f, px, size / px};
}

}  // namespace

void TextLayout::Layout(std::string_view utf8, const TextSettings& s, TextLayoutResult& out) {
  // Cleared before the early return below, so a reused result does not keep the previous text's
  // glyphs.
  out.glyphs.clear();
  out.lines.clear();
  out.width = out.height = 0;
  out.truncated = false;
  Metrics m = MetricsFor(s);
  out.pixelSize = m.px;
  out.scale = m.scale;
  if (!m.font->valid() || utf8.empty()) return;

  // Buffers reused between calls: layout runs for every text every frame.
  thread_local std::u32string text;
  DecodeInto(utf8, text);
  thread_local std::vector<Range> ranges;
  float maxWidth = s.horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(0.0f, s.size.x) : -1;
  BreakLines(text, m, maxWidth, ranges);

  const float ascent = m.font->Ascent(m.px) * m.scale;
  const float descent = m.font->Descent(m.px) * m.scale;
  const float step = m.font->LineHeight(m.px) * m.scale * s.lineSpacing;
  size_t keep = ranges.size();
  // The loop tests whether one more line fits. With step 20, ascent 15, descent 5 and height 50, a
  // second line needs 40 and fits, a third needs 60 and does not, so two stay.
  if (s.verticalOverflow == VerticalWrapMode::Truncate) {
    // Whole lines only; the first line always stays so that a tight box never hides the text.
    size_t fit = 1;
    while (fit < ranges.size() && fit * step + ascent + descent <= s.size.y + 0.5f) ++fit;
    if (fit < keep) {
      keep = fit;
      out.truncated = true;
    }
  }
  // One allocation at most when a kept result first meets a longer text.
  out.glyphs.reserve(ranges[keep - 1].end - ranges[0].begin);
  out.lines.reserve(keep);
  float blockHeight = keep > 0 ? (keep - 1) * step + ascent + descent : 0;
  float top;  // y of the block's top edge, up from the rectangle's bottom
  switch (s.alignment) {
    case TextAnchor::UpperLeft: case TextAnchor::UpperCenter: case TextAnchor::UpperRight:
      top = s.size.y;
      break;
    case TextAnchor::MiddleLeft: case TextAnchor::MiddleCenter: case TextAnchor::MiddleRight:
      top = (s.size.y + blockHeight) * 0.5f;
      break;
    default:
      top = blockHeight;
      break;
  }
  // Relies on TextAnchor being declared row by row, left to right: MiddleRight is 5, and 5 % 3 is
  // 2.
  int column = static_cast<int>(s.alignment) % 3;  // 0 left, 1 centre, 2 right

  for (size_t li = 0; li < keep; ++li) {
    const Range& r = ranges[li];
    TextLine line;
    line.first = static_cast<int>(out.glyphs.size());
    line.width = r.width;
    line.baseline = top - ascent - li * step;
    // The width leaves out trailing spaces, so visible text meets the edge or centre and their
    // glyphs may run past the box.
    line.x = column == 0 ? 0 : column == 1 ? (s.size.x - r.width) * 0.5f : s.size.x - r.width;
    float pen = line.x;
    for (size_t k = r.begin; k < r.end; ++k) {
      char32_t c = text[k];
      // BreakLines leaves carriage returns inside the range but does not measure them, so they
      // must not move the pen here either.
      if (c == '\r' || c == '\n') continue;
      float adv = m.Advance(c);
      out.glyphs.push_back({c, pen, line.baseline, adv, static_cast<int>(li)});
      pen += adv;
    }
    line.count = static_cast<int>(out.glyphs.size()) - line.first;
    out.width = std::max(out.width, r.width);
    out.lines.push_back(line);
  }
  out.height = blockHeight;
}

Vector2 TextLayout::PreferredSize(std::string_view utf8, const TextSettings& s) {
  TextSettings t = s;
  t.horizontalOverflow = HorizontalWrapMode::Overflow;
  t.verticalOverflow = VerticalWrapMode::Overflow;
  // Alignment still shifts these glyphs against s.size, but the width and height read below come
  // from the lines alone.
  thread_local TextLayoutResult r;
  Layout(utf8, t, r);
  return {r.width, r.height};
}

int TextLayout::BestFitSize(std::string_view utf8, TextSettings s, int minSize, int maxSize, float density) {
  // Written as a negation so that NaN also falls back to 1.
  if (!(density > 0)) density = 1;
  minSize = std::max(1, minSize);
  maxSize = std::max(minSize, maxSize);
  Metrics probe = MetricsFor(s);
  // Reused between calls: best-fit texts are fitted again every frame.
  thread_local std::u32string text;
  DecodeInto(utf8, text);
  thread_local std::vector<Range> ranges;
  auto fits = [&](int size) {
    s.fontSize = static_cast<float>(size) * density;
    Metrics m = MetricsFor(s);
    float maxWidth = s.horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(0.0f, s.size.x) : -1;
    BreakLines(text, m, maxWidth, ranges);
    for (auto& r : ranges)
      if (r.splitWord) return false;
    float h = (ranges.size() - 1) * m.font->LineHeight(m.px) * m.scale * s.lineSpacing +
              (m.font->Ascent(m.px) + m.font->Descent(m.px)) * m.scale;
    return h <= s.size.y + 0.5f;
  };
  // With nothing to measure, the upper bound, already raised to at least minSize, is the answer.
  if (!probe.font->valid() || text.empty()) return maxSize;
  // Binary search, which takes it that a size below a fitting one fits too. In 10..40 with 22 the
  // largest that fits, it tries 25, 17, 21, 23 and 22.
  int lo = minSize, hi = maxSize, best = minSize;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (fits(mid)) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return best;
}

}  // namespace eng
