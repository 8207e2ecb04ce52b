#pragma once
// Base of the row and column layouts: places the active children of its rectangle in a row or a column with padding and spacing.
// Driven children get top-left anchors. With childControl* the group also sizes them (their
// LayoutElement's preferred size, else their own), and with childForceExpand* the spare room is
// shared out among them.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/CanvasUpdate.h"
#include "platform/ui/Text.h"

namespace eng {

class RectTransform;

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component, public ILayoutGroupController {
 public:
  const char* TypeName() const override { return "LayoutGroup"; }
  RectOffset padding;
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool reverseArrangement = false;

  // Size the children need along x and y (padding included).
  Vector2 preferredSize() const;
  void SetLayoutChildren() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // 0: a row (horizontal), 1: a column (vertical).
  virtual int axis() const = 0;

 private:
  // Fills kids_ with the children taking part (buffers reused between frames).
  const std::vector<RectTransform*>& Children() const;
  mutable std::vector<RectTransform*> kids_;
  std::vector<float> own_;
  static float Preferred(RectTransform* child, int axis);
};

}  // namespace eng
