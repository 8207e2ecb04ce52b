// The right-to-left fix-up: visual order and Arabic presentation forms, checked code point by
// code point against the Unicode joining rules worked out by hand.
#include <gtest/gtest.h>

#include <string>

#include "platform/localization/Localization.h"
#include "platform/localization/RtlFixer.h"

namespace {

using namespace eng;

// UTF-8 of a list of code points.
std::string U(std::initializer_list<char32_t> cps) {
  std::string s;
  for (char32_t c : cps) {
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return s;
}

TEST(RtlFixerTest, ArabicWordBecomesReversedPresentationForms) {
  // مرحبا: meem initial, reh final (reh never joins onwards), hah initial, beh medial,
  // alef final; drawn left to right, last letter first.
  const std::string marhaba = U({0x0645, 0x0631, 0x062D, 0x0628, 0x0627});
  EXPECT_EQ(RtlFixer::Fix(marhaba), U({0xFE8E, 0xFE92, 0xFEA3, 0xFEAE, 0xFEE3}));
}

TEST(RtlFixerTest, LamAlefBecomesOneLigatureWithoutAFillCharacter) {
  EXPECT_EQ(RtlFixer::Fix(U({0x0644, 0x0627})), U({0xFEFB}));
}

TEST(RtlFixerTest, DigitsKeepTheirOrderInsideRightToLeftText) {
  // "المستوى 12" (level 12): the number stays "12" and ends up on the left.
  const std::string level = U({0x0627, 0x0644, 0x0645, 0x0633, 0x062A, 0x0648, 0x0649}) + " 12";
  const std::string expected =
      "12 " + U({0xFEEF, 0xFEEE, 0xFE98, 0xFEB4, 0xFEE4, 0xFEDF, 0xFE8D});
  EXPECT_EQ(RtlFixer::Fix(level), expected);
  // A count in front of the word: "3/5 مهام" reads "مهام 3/5" from the right.
  const std::string tasks = "3/5 " + U({0x0645, 0x0647, 0x0627, 0x0645});
  EXPECT_EQ(RtlFixer::Fix(tasks), U({0xFEE1, 0xFE8E, 0xFEEC, 0xFEE3}) + " 3/5");
}

TEST(RtlFixerTest, BracketsAreMirroredAndLinesKeepTheirOrder) {
  const std::string la = U({0x0644, 0x0627});
  EXPECT_EQ(RtlFixer::Fix("(" + la + ")"), "(" + U({0xFEFB}) + ")");
  EXPECT_EQ(RtlFixer::Fix(la + "\n" + U({0x0645, 0x0631, 0x062D, 0x0628, 0x0627})),
            U({0xFEFB}) + "\n" + U({0xFE8E, 0xFE92, 0xFEA3, 0xFEAE, 0xFEE3}));
}

TEST(RtlFixerTest, LeftToRightTextIsUntouched) {
  for (const std::string& s : {std::string(""), std::string("PICK"), std::string("{0}/{1}"),
                               std::string("Привет, мир"), std::string("Çöp kovası"),
                               std::string("line one\nline two"), std::string("50%"),
                               std::string("\xff\xfe not UTF-8")}) {
    EXPECT_FALSE(RtlFixer::HasRightToLeft(s)) << s;
    EXPECT_EQ(RtlFixer::Fix(s), s) << s;
  }
}

TEST(RtlFixerTest, TranslateFixesOnlyRightToLeftLanguages) {
  Localization loc;
  loc.SetStateFile("");
  ASSERT_TRUE(loc.LoadJson(nlohmann::json::parse(R"({
    "languages": [{"name": "English", "code": "en"}, {"name": "Arabic", "code": "ar", "rtl": true}],
    "terms": {"Hello": {"en": "Hello", "ar": "مرحبا"}}
  })"), "t"));
  EXPECT_EQ(loc.Translate("Hello"), "Hello");
  loc.SetCurrentLanguage("Arabic");
  EXPECT_TRUE(loc.isRightToLeft());
  EXPECT_EQ(loc.Translate("Hello"), U({0xFE8E, 0xFE92, 0xFEA3, 0xFEAE, 0xFEE3}));
  EXPECT_EQ(loc.Translate("Hello", false), U({0x0645, 0x0631, 0x062D, 0x0628, 0x0627}));
  EXPECT_EQ(loc.Translate("Hello"), loc.Translate("Hello")) << "cached result is the same";
  EXPECT_EQ(loc.Translate("Missing"), "Missing");
}

}  // namespace
