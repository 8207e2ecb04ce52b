// The right-to-left fix-up: visual order and Arabic presentation forms, checked code point by
// code point against the Unicode joining rules worked out by hand.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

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

// A copy of `s` that ends right before an unreadable page: reading past it faults.
class GuardedText {
 public:
  explicit GuardedText(const std::string& s) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    mem_ = static_cast<char*>(mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(mem_ + page_, page_, PROT_NONE);
    std::memcpy(mem_ + page_ - s.size(), s.data(), s.size());
    view_ = std::string_view(mem_ + page_ - s.size(), s.size());
  }
  ~GuardedText() { munmap(mem_, 2 * page_); }
  std::string_view view() const { return view_; }

 private:
  size_t page_ = 0;
  char* mem_ = nullptr;
  std::string_view view_;
};

TEST(RtlFixerTest, MalformedUtf8BecomesReplacementCharactersWithoutReadingPastTheText) {
  const std::string la = U({0x0644, 0x0627});
  const std::string bad = U({0xFFFD});
  struct Case {
    std::string input, same;
  } cases[] = {
      {la + "\xD8", la + bad},                         // two-byte sequence cut off at the end
      {la + "\xE2\x80", la + bad + bad},                // three-byte sequence cut off
      {la + " \xF0\x9F\x98", la + " " + bad + bad + bad},  // four-byte sequence cut off
      {U({0x0644}) + "\x80" + U({0x0627}), U({0x0644}) + bad + U({0x0627})},  // stray continuation
      {la + "\xC0\xAF", la + bad + bad},                // overlong '/'
      {la + "\xED\xA0\x80", la + bad + bad + bad},       // surrogate half
      {la + "\xF4\x90\x80\x80", la + bad + bad + bad + bad},  // beyond U+10FFFF
      {la + "\xD8\n" + la, la + bad + "\n" + la},        // cut off at a line end
  };
  for (auto& c : cases) {
    GuardedText g(c.input);
    EXPECT_TRUE(RtlFixer::HasRightToLeft(g.view()));
    EXPECT_EQ(RtlFixer::Fix(g.view()), RtlFixer::Fix(c.same)) << c.input;
  }
  // Without a right-to-left letter the bytes come back as they are, broken ones included.
  GuardedText cyrillic("\xD0\x96 \xD9");
  EXPECT_FALSE(RtlFixer::HasRightToLeft(cyrillic.view()));
  EXPECT_EQ(RtlFixer::Fix(cyrillic.view()), cyrillic.view());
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
