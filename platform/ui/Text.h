#pragma once
// A run of text laid out in a rectangle. The renderer shapes and wraps it (FreeType, with the
// right-to-left fix-up done by localisation) and keeps the result on the text until `version`
// or a setting the layout depends on changes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/TextEnums.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Graphic.h"

namespace eng {

class Text : public Graphic {
  VOSTREL_COMPONENT(Text)

  const std::string& text() const { return text_; }
  // Changes the text (and bumps `version` when it differs).
  void SetText(std::string t);
  void SetFontSize(int s);
  void SetAlignment(TextAnchor a);

  std::string font;  // font name; "" is the default font
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  bool supportRichText = true;  // <color>, <b>, <i>, <size> markup is drawn, not shown (RichText.h)
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

  // Everything the drawn layout depends on. The string itself is stood for by `version`: the
  // text changes only through SetText, which bumps it. The fields above are compared because
  // code writes them directly.
  struct LayoutKey {
    uint32_t version = 0;
    const Font* font = nullptr;
    float width = 0, height = 0, density = 0;  // the rectangle and raster pixels per unit
    int fontSize = 0, minSize = 0, maxSize = 0;
    float lineSpacing = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool bestFit = false, richText = false;
    bool operator==(const LayoutKey&) const = default;
  };
  // The layout last drawn (filled by the canvas renderer): the best fit's size search and the
  // line breaking run again only when the key differs.
  struct DrawnLayout {
    bool valid = false;
    LayoutKey key;
    int size = 0;  // the size drawn: the best fit's when it is on
    TextLayoutResult layout;
    // Per glyph, the colour of its markup span; alpha below 0 for the text's own colour. Empty
    // when the text has no markup.
    std::vector<Color> spanColors;
  };
  DrawnLayout& drawnLayout() const { return drawn_; }

 private:
  std::string text_;
  mutable DrawnLayout drawn_;
};

}  // namespace eng
