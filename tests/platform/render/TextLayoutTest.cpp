// Text layout without a GPU: line breaks, alignment, truncation, decoding and glyph coverage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"

using namespace eng;

namespace {

// Lays out short strings with the default font and checks line breaks, positions and sizes against
// numbers taken from that font's own metrics, so that little here depends on which font file is
// found. A test builds its rectangle with Settings, often from a width measured by Width, runs the
// layout into a TextLayoutResult and reads the text back with Lines. Tests on the fixture skip
// when the default font is not valid. The decoding test needs no font and runs regardless.
constexpr float kSize = 20;

// Adds up plain advances at kSize pixels, so the sum can be compared with a laid-out width only
// while the settings keep that font size.
float Width(const std::string& s) {
  Font* f = Font::Default().get();
  float w = 0;
  for (char32_t c : TextLayout::DecodeUtf8(s)) w += f->Advance(c, static_cast<int>(kSize));
  return w;
}

// The text of each laid-out line, trailing spaces dropped.
std::vector<std::string> Lines(const TextLayoutResult& r) {
  std::vector<std::string> out;
  for (auto& l : r.lines) {
    std::string s;
    // first and count index into the result's shared glyph array. The cast to char keeps ASCII
    // only, so a case with other letters would need its code points encoded here.
    for (int i = l.first; i < l.first + l.count; ++i) s += static_cast<char>(r.glyphs[i].cp);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    out.push_back(s);
  }
  return out;
}

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Font::Default()->valid()) GTEST_SKIP() << "no font file (fonts-dejavu-core) on this machine";
  }
  TextSettings Settings(float width, float height = 1000) {
    TextSettings s;
    s.fontSize = kSize;
    s.size = {width, height};
    return s;
  }
};

struct BreakCase {
  const char* text;
  const char* fitsOnALine;  // the width is this text's width (plus a hair)
  std::vector<std::string> lines;
};

// A width one letter short of the text forces the break back to the last space: "hello world" in
// the width of "hello worl" gives "hello" and "world". A word longer than the line has no space to
// go back to and is cut between letters: "abcdefghij" in the width of "abcd" gives "abcd", "efgh"
// and "ij".
TEST_F(TextLayoutTest, BreaksLinesAtSpacesNewlinesAndInsideLongWords) {
  const BreakCase cases[] = {
      {"hello world", "hello world", {"hello world"}},
      {"hello world", "hello worl", {"hello", "world"}},
      {"one two three four", "one two", {"one two", "three", "four"}},
      {"a\nb\n\nc", "a b c d e f", {"a", "b", "", "c"}},
      {"many    spaces here", "spaces", {"many", "spaces", "here"}},
      {"abcdefghij", "abcd", {"abcd", "efgh", "ij"}},
      {"  indented", "  indented", {"  indented"}},
      {"trailing   ", "trailing", {"trailing"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayoutResult r;
    // The extra half pixel keeps rounding in the summed advances from wrapping a text that fits
    // exactly.
    TextLayout::Layout(c.text, Settings(Width(c.fitsOnALine) + 0.5f), r);
    EXPECT_EQ(Lines(r), c.lines);
  }
}

TEST_F(TextLayoutTest, OverflowKeepsEachParagraphOnOneLine) {
  // Ten pixels is narrower than either paragraph, so a wrapping layout would break them. Here the
  // newline alone starts a line, and the result's width is that of the longest one.
  TextSettings s = Settings(10);
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  TextLayoutResult r;
  TextLayout::Layout("a long line that does not wrap\nsecond", s, r);
  EXPECT_EQ(Lines(r), (std::vector<std::string>{"a long line that does not wrap", "second"}));
  EXPECT_NEAR(r.width, Width("a long line that does not wrap"), 0.01f);
}

TEST_F(TextLayoutTest, AlignsLinesInsideTheRectangle) {
  const float W = 400, H = 200;
  Font* f = Font::Default().get();
  // Heights are measured upwards from the rectangle's bottom, and descent is a positive distance.
  // The middle case centres a block of ascent + descent and then goes down by the ascent: with 18
  // and 5 in a height of 200, the block's top is at 111.5 and the baseline at 93.5.
  const float ascent = f->Ascent(20), descent = f->Descent(20);
  struct Case {
    TextAnchor a;
    float x;         // expected left edge of the line
    float baseline;  // expected baseline
  };
  const float w = Width("centred");
  const Case cases[] = {
      {TextAnchor::UpperLeft, 0, H - ascent},
      {TextAnchor::UpperRight, W - w, H - ascent},
      {TextAnchor::MiddleCenter, (W - w) / 2, (H + ascent + descent) / 2 - ascent},
      {TextAnchor::LowerCenter, (W - w) / 2, descent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.a));
    TextSettings s = Settings(W, H);
    s.alignment = c.a;
    TextLayoutResult r;
    TextLayout::Layout("centred", s, r);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_NEAR(r.lines[0].x, c.x, 0.01f);
    // Glyph positions are in the rectangle's coordinates, not relative to their line, hence the
    // same expected value.
    EXPECT_NEAR(r.glyphs[0].x, c.x, 0.01f);
    EXPECT_NEAR(r.lines[0].baseline, c.baseline, 0.01f);
  }
}

TEST_F(TextLayoutTest, LineSpacingAndTruncation) {
  Font* f = Font::Default().get();
  const float step = f->LineHeight(20);
  // Two lines take one step between baselines, plus the ascent above the first and the descent
  // below the second.
  const float twoLines = step + f->Ascent(20) + f->Descent(20);
  TextSettings s = Settings(Width("word") + 0.5f, twoLines + 1);
  TextLayoutResult r;
  TextLayout::Layout("word word word word", s, r);
  EXPECT_EQ(r.lines.size(), 2u);
  EXPECT_TRUE(r.truncated);
  EXPECT_NEAR(r.lines[0].baseline - r.lines[1].baseline, step, 0.01f);

  s.verticalOverflow = VerticalWrapMode::Overflow;
  s.lineSpacing = 1.5f;
  // The result object is reused, so this also checks that a layout clears the lines and the
  // truncated flag of the one before.
  TextLayout::Layout("word word word word", s, r);
  EXPECT_EQ(r.lines.size(), 4u);
  EXPECT_FALSE(r.truncated);
  EXPECT_NEAR(r.lines[0].baseline - r.lines[1].baseline, step * 1.5f, 0.01f);

  // A box too small for even one line still shows the first line.
  s = Settings(1000, 2);
  TextLayout::Layout("tiny box", s, r);
  EXPECT_EQ(r.lines.size(), 1u);
}

TEST_F(TextLayoutTest, LargeSizesScaleFromTheLargestRasterSize) {
  TextSettings s = Settings(5000);
  // Glyphs are rastered no larger than the cap and scaled up for the rest, so at twice the cap the
  // width is double the advance measured there.
  s.fontSize = Font::kMaxPixelSize * 2.0f;
  TextLayoutResult r;
  TextLayout::Layout("W", s, r);
  EXPECT_EQ(r.pixelSize, Font::kMaxPixelSize);
  EXPECT_FLOAT_EQ(r.scale, 2.0f);
  EXPECT_NEAR(r.width, 2 * Font::Default()->Advance('W', Font::kMaxPixelSize), 0.01f);
}

TEST_F(TextLayoutTest, BestFitFindsTheLargestSizeThatFits) {
  TextSettings s = Settings(200, 40);
  // The strict bounds below keep the search from passing by merely returning one of its limits.
  int size = TextLayout::BestFitSize("Best fit text", s, 8, 60);
  EXPECT_GT(size, 8);
  EXPECT_LT(size, 60);
  auto fits = [&](int px) {
    TextSettings t = s;
    t.fontSize = static_cast<float>(px);
    // With vertical overflow no line is dropped, so the height covers the whole text and can be
    // held against the 40 of the box.
    t.verticalOverflow = VerticalWrapMode::Overflow;
    TextLayoutResult r;
    TextLayout::Layout("Best fit text", t, r);
    return r.height <= 40.5f;
  };
  EXPECT_TRUE(fits(size));
  EXPECT_FALSE(fits(size + 1));
}

TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
  EXPECT_EQ(TextLayout::DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
            (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600}));
  // The literal is split because a hex escape runs on over hex digits and would take in the "b".
  EXPECT_EQ(TextLayout::DecodeUtf8("\xFF" "b"), (std::u32string{0xFFFD, U'b'}));
  EXPECT_EQ(TextLayout::DecodeUtf8("\xC3"), (std::u32string{0xFFFD}));        // cut short
  // Each byte of a refused sequence gets its own U+FFFD: two here, three for the surrogate below.
  EXPECT_EQ(TextLayout::DecodeUtf8("\xC0\xAF"), (std::u32string{0xFFFD, 0xFFFD}));  // overlong
  EXPECT_EQ(TextLayout::DecodeUtf8("\xED\xA0\x80"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD}));  // surrogate
}

TEST_F(TextLayoutTest, LatinCyrillicAndArabicGlyphsHaveInk) {
  Font* f = Font::Default().get();
  // Arabic in both the basic block and the presentation forms the RTL fix-up produces.
  for (char32_t cp : {U'A', U'Ж', char32_t(0x0628), char32_t(0xFE91), char32_t(0xFEF3), char32_t(0xFEEA)}) {
    SCOPED_TRACE(static_cast<uint32_t>(cp));
    EXPECT_TRUE(f->HasGlyph(cp));
    const GlyphInfo& g = f->Glyph(cp, 24);
    EXPECT_TRUE(g.found);
    EXPECT_GT(g.w, 0);
    EXPECT_GT(g.h, 0);
    EXPECT_GT(g.advance, 0);
    // The coverage landed in the atlas.
    int ink = 0;
    for (int y = g.y; y < g.y + g.h; ++y)
      for (int x = g.x; x < g.x + g.w; ++x) ink += f->atlas()->GetPixel(x, y).a > 0.5f;
    EXPECT_GT(ink, 3);
  }
  EXPECT_FALSE(f->Glyph(0x10FFFD, 24).found);  // private use: no face has it
}

}  // namespace

// A canvas drawn at half its reference size: the size best fit picks must fit as drawn (glyphs at
// small pixel sizes are relatively wider), or the row loses its last words.
TEST_F(TextLayoutTest, BestFitMeasuresAtTheDrawnDensity) {
  const std::string text = "1- Collect Trash In The Dustbin";
  for (float density : {0.5f, 0.75f, 1.0f, 1.5f}) {
    TextSettings s = Settings(276 * density, 23 * density);
    // Sizes stay in reference units while the box is already in drawn pixels: at density 0.5 the
    // box is 138 by 11.5, and a size of 12 is laid out at 6 pixels.
    int size = TextLayout::BestFitSize(text, s, 10, 18, density);
    auto laid = [&](int px) {
      TextSettings t = s;
      t.fontSize = px * density;
      TextLayoutResult r;
      TextLayout::Layout(text, t, r);
      return r;
    };
    TextLayoutResult at = laid(size);
    EXPECT_FALSE(at.truncated) << "density " << density << " size " << size;
    EXPECT_EQ(at.lines.size(), 1u) << "density " << density;
    // The next size up must lose text or wrap, which proves the pick is the largest. At 18, the
    // upper limit, there is no next size to try.
    if (size < 18) EXPECT_TRUE(laid(size + 1).truncated || laid(size + 1).lines.size() > 1) << density;
  }
}
