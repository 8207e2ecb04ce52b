#pragma once
// The right-to-left fix-up: turns logical-order UTF-8 text (as translators type it) into the
// visual order a left-to-right glyph renderer draws, with Arabic letters replaced by their
// joined presentation forms (initial, medial, final, isolated; lam-alef ligatures). Built on
// fribidi. Text without right-to-left letters is returned byte for byte.
#include <string>
#include <string_view>

namespace eng {

class RtlFixer {
 public:
  enum class Base { RightToLeft, Auto };

  // The visual-order, shaped form of `utf8`; lines ('\n') are reordered one by one and keep
  // their order. `base` is the paragraph direction (Auto: taken from the first strong letter).
  static std::string Fix(std::string_view utf8, Base base = Base::RightToLeft);
  // True when `utf8` holds a right-to-left letter (Hebrew, Arabic, ...) or embedding mark.
  static bool HasRightToLeft(std::string_view utf8);
};

}  // namespace eng
