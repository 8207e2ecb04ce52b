/*
 * Setters for the text, font size and alignment that mark the graphic dirty only when the value
 * really differs. No shaping or wrapping happens here; the layout kept in `drawn_` is filled by
 * the renderer.
 */
#include "platform/ui/Text.h"

#include "platform/data/Registry.h"

namespace eng {

// The comparison matters for callers that set the same string every frame: without it each call
// would dirty the graphic.
void Text::SetText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  SetAllDirty();
}

// `fontSize` is public, so a direct write skips SetAllDirty; the size in LayoutKey is what reveals
// such a change.
void Text::SetFontSize(int s) {
  if (s == fontSize) return;
  fontSize = s;
  SetAllDirty();
}

void Text::SetAlignment(TextAnchor a) {
  if (a == alignment) return;
  alignment = a;
  SetAllDirty();
}

REGISTER_ENUM(TextAnchor, {{"UpperLeft", TextAnchor::UpperLeft},
                           {"UpperCenter", TextAnchor::UpperCenter},
                           {"UpperRight", TextAnchor::UpperRight},
                           {"MiddleLeft", TextAnchor::MiddleLeft},
                           {"MiddleCenter", TextAnchor::MiddleCenter},
                           {"MiddleRight", TextAnchor::MiddleRight},
                           {"LowerLeft", TextAnchor::LowerLeft},
                           {"LowerCenter", TextAnchor::LowerCenter},
                           {"LowerRight", TextAnchor::LowerRight}});
REGISTER_ENUM(FontStyle, {{"Normal", FontStyle::Normal},
                          {"Bold", FontStyle::Bold},
                          {"Italic", FontStyle::Italic},
                          {"BoldAndItalic", FontStyle::BoldAndItalic}});
REGISTER_ENUM(HorizontalWrapMode, {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}});
REGISTER_ENUM(VerticalWrapMode, {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}});

// Text, size and alignment load through their setters and so mark the graphic dirty when they
// differ from the defaults. The remaining entries are written straight into their fields without
// that call.
REGISTER_COMPONENT(Text)
    .base<Graphic>()
    .property("text", &Text::SetText)
    .field("font", &Text::font)
    .property("fontSize", &Text::SetFontSize)
    .field("fontStyle", &Text::fontStyle)
    .property("alignment", &Text::SetAlignment)
    .field("lineSpacing", &Text::lineSpacing)
    .field("supportRichText", &Text::supportRichText)
    .field("resizeTextForBestFit", &Text::resizeTextForBestFit)
    .field("resizeTextMinSize", &Text::resizeTextMinSize)
    .field("resizeTextMaxSize", &Text::resizeTextMaxSize)
    .field("horizontalOverflow", &Text::horizontalOverflow)
    .field("verticalOverflow", &Text::verticalOverflow)
    .op("SetText", &Text::SetText);

}  // namespace eng
