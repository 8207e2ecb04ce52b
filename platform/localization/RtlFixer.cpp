#include "platform/localization/RtlFixer.h"

#include <fribidi.h>

#include <vector>

namespace eng {
namespace {

// Decoded here rather than by fribidi: its decoder trusts lead bytes, so a sequence cut off at
// the end of the text reads past it. A malformed byte (cut-off, stray continuation, overlong,
// surrogate, beyond U+10FFFF) becomes U+FFFD.
std::vector<FriBidiChar> ToUnicode(std::string_view utf8) {
  std::vector<FriBidiChar> u;
  u.reserve(utf8.size());
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      u.push_back(c);
      ++i;
      continue;
    }
    size_t more = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
    FriBidiChar cp = c & (0x3F >> more);
    bool ok = more > 0 && more < n - i;
    for (size_t k = 1; ok && k <= more; ++k) {
      const auto b = static_cast<unsigned char>(utf8[i + k]);
      ok = (b & 0xC0) == 0x80;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (ok) {
      static constexpr FriBidiChar kLeast[] = {0, 0x80, 0x800, 0x10000};
      ok = cp >= kLeast[more] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    }
    u.push_back(ok ? cp : 0xFFFD);
    i += ok ? more + 1 : 1;
  }
  return u;
}

void AppendUtf8(std::string& out, const FriBidiChar* s, size_t n) {
  if (n == 0) return;
  std::vector<char> buf(n * 4 + 1);
  FriBidiStrIndex len = fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, s,
                                                   static_cast<FriBidiStrIndex>(n), buf.data());
  out.append(buf.data(), len > 0 ? static_cast<size_t>(len) : 0);
}

// One line: bidi levels, Arabic joining and shaping in logical order, then reordering, the
// same sequence fribidi_log2vis runs, kept explicit so the flags and the base are ours.
void FixLine(std::vector<FriBidiChar> line, RtlFixer::Base base, std::string& out) {
  const auto len = static_cast<FriBidiStrIndex>(line.size());
  if (len == 0) return;
  std::vector<FriBidiCharType> types(line.size());
  std::vector<FriBidiBracketType> brackets(line.size());
  std::vector<FriBidiLevel> levels(line.size());
  std::vector<FriBidiArabicProp> joining(line.size());

  fribidi_get_bidi_types(line.data(), len, types.data());
  fribidi_get_bracket_types(line.data(), len, types.data(), brackets.data());
  FriBidiParType dir = base == RtlFixer::Base::RightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_ON;
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &dir, levels.data())) {
    AppendUtf8(out, line.data(), line.size());  // out of memory: logical order beats nothing
    return;
  }
  fribidi_get_joining_types(line.data(), len, joining.data());
  fribidi_join_arabic(types.data(), len, levels.data(), joining.data());
  fribidi_shape(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, levels.data(), len, joining.data(),
                line.data());
  fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, types.data(), len, 0, dir,
                       levels.data(), line.data(), nullptr);

  // A ligature leaves a fill character where its second letter was; a renderer would draw it
  // as a gap or a box.
  std::vector<FriBidiChar> kept;
  kept.reserve(line.size());
  for (FriBidiChar c : line)
    if (c != FRIBIDI_CHAR_FILL) kept.push_back(c);
  AppendUtf8(out, kept.data(), kept.size());
}

}  // namespace

bool RtlFixer::HasRightToLeft(std::string_view utf8) {
  // Plain ASCII (most terms) cannot hold a right-to-left letter.
  bool ascii = true;
  for (unsigned char c : utf8)
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return false;
  for (FriBidiChar c : ToUnicode(utf8))
    if (FRIBIDI_IS_RTL(fribidi_get_bidi_type(c))) return true;
  return false;
}

std::string RtlFixer::Fix(std::string_view utf8, Base base) {
  if (!HasRightToLeft(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 2);
  size_t start = 0;
  while (true) {
    size_t nl = utf8.find('\n', start);
    std::string_view line = utf8.substr(start, nl == std::string_view::npos ? nl : nl - start);
    bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.remove_suffix(1);
    FixLine(ToUnicode(line), base, out);
    if (nl == std::string_view::npos) break;
    out += cr ? "\r\n" : "\n";
    start = nl + 1;
  }
  return out;
}

}  // namespace eng
