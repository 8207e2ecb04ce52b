#pragma once
// Base of everything a canvas draws (images, raw images, texts). It has a colour, a switch for
// being a pointer target, and the tint its selectable sets for hover/press/disabled states.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

class Camera;
class Canvas;
class RectTransform;
class Texture;

class Graphic : public Component {
  VOSTREL_COMPONENT(Graphic)

  Color color = Color::white();
  bool raycastTarget = true;
  // Transition tint set by a Selectable; multiplies `color` when drawn.
  Color tint = Color::white();
  // Extra opacity for show/hide transitions (a toggle's checkmark); multiplies the alpha.
  float canvasAlpha = 1;
  // Bumped by changes that need new geometry (text, sprite, fill); the renderer compares it.
  uint32_t version = 1;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;
  // The colour to draw: color x tint, alpha times canvasAlpha and the canvas groups' alpha.
  Color DrawColor() const;
  // Hit test at a screen point: inside the rectangle and allowed by every filter above.
  virtual bool Raycast(Vector2 screen, const Camera* eventCamera) const;
  // The texture drawn (nullptr: a plain colour quad, or text).
  virtual Texture* mainTexture() const { return nullptr; }
  // Sizes the rectangle to the content's own size (images, raw images).
  virtual void SetNativeSize() {}
  void SetColor(Color c) { color = c; }
  void SetAllDirty() { ++version; }
  // Position in the canvas draw order of the last layout/raycast pass (-1 before).
  int depth() const { return depth_; }
  void SetDepth(int d) { depth_ = d; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  int depth_ = -1;
  mutable RectTransform* rect_ = nullptr;
  mutable bool rectLooked_ = false;
};

}  // namespace eng
