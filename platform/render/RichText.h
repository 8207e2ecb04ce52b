#pragma once
// The markup a Text with supportRichText may carry: <color=NAME|#RRGGBB|#RRGGBBAA> ... </color>
// (NAME may be quoted), <b>, <i> and <size=N> with their closing tags. Parsing gives the text as
// drawn and a colour per code point (none: the Text's own colour). A tag it does not know, or a
// malformed one, stays in the text as written.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

struct RichText {
  std::string plain;                        // the text without markup (UTF-8)
  std::vector<std::optional<Color>> colors;  // one per code point of `plain`

  static RichText Parse(const std::string& text);
  // A colour by name ("green", "red"...) or #RRGGBB / #RRGGBBAA; nullopt when unknown.
  static std::optional<Color> ParseColor(const std::string& value);
};

}  // namespace eng
