#pragma once
// A run of text laid out in a rectangle. The renderer shapes and wraps it (FreeType, with the
// right-to-left fix-up done by localisation); `version` tells it when to lay out again.
#include <string>

#include "platform/render/TextEnums.h"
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

 private:
  std::string text_;
};

}  // namespace eng
