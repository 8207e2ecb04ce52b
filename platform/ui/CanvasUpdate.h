#pragma once
// Hooks of the canvas layout pass, which runs once per frame before UI events and again before
// drawing. Per object, outermost first: self controllers size the element, group controllers
// place its children, then the element is re-anchored, then canvas elements refresh their look.

namespace eng {

// Sizes its own rectangle (aspect-ratio and content-size fitters).
class ILayoutSelfController {
 public:
  virtual ~ILayoutSelfController() = default;
  virtual void SetLayoutSelf() = 0;
};

// Places and sizes the children of its rectangle (layout groups, scroll views).
class ILayoutGroupController {
 public:
  virtual ~ILayoutGroupController() = default;
  virtual void SetLayoutChildren() = 0;
};

// Refreshes derived visual state after layout (selectable tints, slider fills).
class ICanvasElement {
 public:
  virtual ~ICanvasElement() = default;
  virtual void CanvasUpdate() = 0;
};

}  // namespace eng
