// Text markup: what is drawn and in which colour, and markup that is not ours staying as written.
#include <gtest/gtest.h>

#include "platform/render/RichText.h"

namespace {

using eng::Color;
using eng::RichText;

TEST(RichText, TagsLeaveTheTextAndColourTheirSpan) {
  struct Case {
    const char* in;
    const char* plain;
    std::string coloured;  // per code point: '.' own colour, 'g' green, 'r' red, 'l' #20FF00
  } cases[] = {
      {"Banner Type :  <color=green>TopBanner </color>", "Banner Type :  TopBanner ", "...............gggggggggg"},
      {"A<color=\"red\">b</color>c", "Abc", ".r."},
      {"- <color=#20FF00>Id </color> = x", "- Id  = x", "..lll...."},
      {"<b>bold</b> <i>it</i><size=20>s</size>", "bold its", "........"},
      {"<color=green>a<color=red>b</color>c</color>", "abc", "grg"},
      {"x </color> y", "x  y", "...."},                       // a stray close changes nothing
      {"a <unknown> b", "a <unknown> b", "............."},     // not ours: drawn as written
      {"<color=nosuch>z</color>", "<color=nosuch>z", "..............."},
      {"1 < 2 and <color=red", "1 < 2 and <color=red", "...................."},
      {"<color=red>é</color>!", "é!", "r."},                  // colours count code points
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    RichText r = RichText::Parse(c.in);
    EXPECT_EQ(r.plain, c.plain);
    std::string got;
    for (const auto& col : r.colors) {
      if (!col) got += '.';
      else if (*col == Color(0, 0.5f, 0, 1)) got += 'g';
      else if (*col == Color(1, 0, 0, 1)) got += 'r';
      else if (*col == Color(0x20 / 255.0f, 1, 0, 1)) got += 'l';
      else got += '?';
    }
    EXPECT_EQ(got, c.coloured);
  }
}

TEST(RichText, ColoursByNameOrHexAndNothingForBadValues) {
  EXPECT_EQ(RichText::ParseColor("#FF000080"), Color(1, 0, 0, 128 / 255.0f));
  EXPECT_EQ(RichText::ParseColor("'blue'"), Color(0, 0, 1, 1));
  for (const char* bad : {"#12345", "#GG0000", "", "\"green", "Green"}) EXPECT_FALSE(RichText::ParseColor(bad)) << bad;
}

}  // namespace
