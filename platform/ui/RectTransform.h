#pragma once
// The transform of a UI element: a rectangle placed relative to its parent's rectangle by
// anchors (fractions of the parent), a pivot (fraction of itself), an anchored position (pivot
// relative to the anchor reference point) and a size delta (size beyond the anchor span).
//
// The local position stays the one truth of where the element is, so tweens and scripts that
// move the transform keep working; the anchored position is derived from it. When the parent's
// rectangle changes (screen resize, another anchor), the element keeps its anchored position:
// every query first re-anchors the local position, and the canvas layout pass does it for all.
// Rectangles are in the element's local units; a screen-space canvas scales them to pixels.
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/Rect.h"

namespace eng {

class Camera;
class Canvas;

class RectTransform : public Transform {
 public:
  const char* TypeName() const override { return "RectTransform"; }
  static constexpr const char* kTypeName = "RectTransform";
  RectTransform() { rectPose_ = true; }

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  Vector2 anchoredPosition() const;
  Vector3 anchoredPosition3D() const;
  // Lower-left and upper-right corners relative to the anchors.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;

  // Each setter keeps the anchored position, the way the editor does.
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetPivot(Vector2 v);
  void SetSizeDelta(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  void SetAnchoredPosition3D(Vector3 v);
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  // Size along one axis (0 = x, 1 = y) with the current anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The rectangle in local units, relative to the pivot (x, y is the lower-left corner).
  Rect rect() const;
  Vector2 size() const;
  // Corners in world space: lower-left, upper-left, upper-right, lower-right. Under a
  // screen-space canvas world space is screen pixels.
  void GetWorldCorners(Vector3 out[4]) const;
  void GetLocalCorners(Vector3 out[4]) const;
  // Bounding box of the element on screen, in pixels (through the canvas's camera for world
  // space canvases).
  Rect ScreenRect() const;
  Vector2 ScreenCenter() const;

  // The nearest canvas above (or on) this element, and the outermost one.
  Canvas* canvas() const;
  Canvas* rootCanvas() const;
  // The camera that maps this element to the screen: nullptr for screen-space canvases.
  Camera* eventCamera() const;

  // Re-anchors the local position if the parent's rectangle or own anchors moved (layout pass).
  void Sync() const;
  // The canvas on this object that sizes it to the screen (set by the canvas itself).
  void SetDrivingCanvas(Canvas* c);

  // [SECTION] utilities (screen points in pixels, origin bottom-left)
  // True when the screen point falls inside the rectangle (cam nullptr for screen space).
  static bool RectangleContainsScreenPoint(const RectTransform* rt, Vector2 screen, const Camera* cam);
  // The point of the rectangle's plane under a screen point, in the element's local units.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform* rt, Vector2 screen,
                                                 const Camera* cam, Vector2& local);
  static bool ScreenPointToWorldPointInRectangle(const RectTransform* rt, Vector2 screen,
                                                 const Camera* cam, Vector3& world, float* distance = nullptr);
  // World point to screen pixels (cam nullptr: the world is already screen space).
  static Vector2 WorldToScreenPoint(const Camera* cam, Vector3 world);

 protected:
  void OnParentChanged(bool keptWorldPose) override;
  void OnSiblingIndexChanged() override;

 private:
  const RectTransform* parentRect() const;
  Vector2 ReferencePoint() const;  // the anchors' reference point in the parent's local units
  // Root screen-space canvas: sized and placed by the screen.
  bool DrivenByScreen(Vector2* size = nullptr, float* scale = nullptr) const;
  void ApplyAnchored(Vector2 ap);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
  mutable Vector2 lastRef_;
  // The parent seen as a rectangle, re-checked only when the parent changes.
  mutable const Transform* parentSeen_ = nullptr;
  mutable const RectTransform* parentRect_ = nullptr;
  mutable bool parentKnown_ = false;
  mutable uint64_t sizeEpoch_ = 0;
  mutable Vector2 sizeCache_;
  Ref<Canvas> drivingCanvas_;
  mutable bool anchoredOnce_ = false;
};

}  // namespace eng
