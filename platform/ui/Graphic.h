#pragma once
// Base of everything a canvas draws (images, raw images, texts). It has a colour, a switch for
// being a pointer target, and the tint its selectable sets for hover/press/disabled states.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

class Camera;
class Canvas;
class ICanvasRaycastFilter;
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
  // Hit test at a screen point: inside the rectangle and allowed by every filter above. An
  // override may only narrow the rectangle test (hit tests skip graphics whose box misses).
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
  // The raycast filters on this object and its parents, nearest first, as last looked up; kept
  // while no filter was made or destroyed, no graphic changed and this rectangle did not move.
  // Held in place (no heap); a longer chain is walked afresh each time.
  static constexpr int kKeptFilters = 8;
  struct FilterLink {
    const Component* component;
    const ICanvasRaycastFilter* filter;
  };
  mutable FilterLink filters_[kKeptFilters];
  mutable int filterCount_ = -1;  // -1: not looked up, or more than kKeptFilters
  mutable uint8_t filterGroups_ = 0;  // bit i: link i is a canvas group
  mutable uint32_t filtersVersion_ = 0;
  mutable uint64_t filtersEpoch_ = 0, filtersGraphicsEpoch_ = 0;
  mutable RectTransform* rect_ = nullptr;
  mutable bool rectLooked_ = false;
};

}  // namespace eng
