#pragma once
// Text in the 3D world (floating reward numbers, labels). It lies in the object's local XY plane
// and reads correctly from the side its forward axis points away from, so turning the object's
// forward along the view direction faces it to the camera. One em is
// 0.01 x characterSize x fontSize world units (fontSize 0 counts as 10).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"

namespace eng {

enum class TextAlignment { Left, Center, Right };

class TextMesh : public Component {
  VOSTREL_COMPONENT(TextMesh)

  std::string text;
  Color color = Color::white();
  int fontSize = 0;
  float characterSize = 1;
  float lineSpacing = 1;
  TextAnchor anchor = TextAnchor::MiddleCenter;   // which point of the text sits at the origin
  TextAlignment alignment = TextAlignment::Center;  // lines against each other
  std::shared_ptr<Font> font;  // nullptr: Font::Default()

  // World units per em.
  float EmSize() const { return 0.01f * characterSize * (fontSize > 0 ? fontSize : 10); }

  static const std::vector<TextMesh*>& all();
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The layout last drawn (the frame builder's): measured and laid out again only when what it
  // was made from differs. `text` is a plain field, so the kept copy is compared, not a version.
  // Colour, characterSize and anchor only place or tint the kept glyphs.
  struct DrawnLayout {
    bool valid = false;
    std::string text;
    std::shared_ptr<Font> font;  // held: a new font cannot take its address
    int fontSize = 0;
    float lineSpacing = 0;
    TextAlignment alignment = TextAlignment::Center;
    Vector2 size;  // the block, raster pixels
    TextLayoutResult layout;
  };
  DrawnLayout& drawnLayout() const { return drawn_; }

 private:
  mutable DrawnLayout drawn_;
};

}  // namespace eng
