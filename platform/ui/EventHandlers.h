/*
 * Declares one single-method interface per UI event, so EventSystem can turn presses, drags,
 * releases, scrolling and selection changes into virtual calls.
 */
#pragma once
// The UI event interfaces. A component implements the ones it wants; the event system finds
// them with dynamic_cast on the object hit by the pointer, or on the nearest parent that has one.
#include "platform/ui/PointerEventData.h"

namespace eng {

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};

class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  // Precedes the click; a drag starting on another object sends it early and cancels the click.
  virtual void OnPointerUp(PointerEventData& e) = 0;
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  // Sent on release only if the object that took the press is also the nearest click handler under
  // the pointer.
  virtual void OnPointerClick(PointerEventData& e) = 0;
};

class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  // Sent at press, before any drag; clearing useDragThreshold here lets the first movement start
  // one.
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};

class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  // Goes only to the object found through IDragHandler. With a threshold of 10, moving (6, 8) is
  // enough.
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};

class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};

class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

class IDropHandler {
 public:
  virtual ~IDropHandler() = default;
  // Runs before OnEndDrag, while e.pointerDrag is still set.
  virtual void OnDrop(PointerEventData& e) = 0;
};

class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};

class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  // Calling SetSelectedGameObject from here is refused with a logged error.
  virtual void OnSelect(BaseEventData& e) = 0;
};

class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect(BaseEventData& e) = 0;
};

}  // namespace eng
