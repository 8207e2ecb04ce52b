#pragma once
// What UI event handlers are told about a pointer. Positions and deltas are screen pixels,
// origin bottom-left. Objects are weak handles: a handler may destroy what it was given.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace eng {

class Graphic;

struct BaseEventData {
  bool used = false;
  void Use() { used = true; }
};

struct RaycastResult {
  Ref<GameObject> gameObject;
  Ref<Graphic> graphic;
  float distance = 0;       // world units from the camera (world-space canvases)
  int depth = 0;            // draw order inside its canvas
  int sortingOrder = 0;     // of its root canvas
  Vector2 screenPosition;
  bool isValid() const { return static_cast<bool>(gameObject); }
};

enum class PointerButton { Left, Right, Middle };

struct PointerEventData : BaseEventData {
  int pointerId = -1;           // -1 the mouse, 0.. fingers
  Vector2 position;
  Vector2 delta;                // movement since the last event
  Vector2 pressPosition;
  Vector2 scrollDelta;
  PointerButton button = PointerButton::Left;
  Ref<GameObject> pointerEnter;     // the object under the pointer (enter/exit)
  Ref<GameObject> pointerPress;     // the object that took the press (clicks go here)
  Ref<GameObject> rawPointerPress;  // the object hit at press, handler or not
  Ref<GameObject> pointerDrag;      // the object being dragged
  Ref<GameObject> lastPress;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  std::vector<Ref<GameObject>> hovered;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  float clickTime = 0;

  bool IsPointerMoving() const { return delta.x * delta.x + delta.y * delta.y > 0; }
};

}  // namespace eng
