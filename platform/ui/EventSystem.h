#pragma once
// Turns the frame's pointers into UI events: hit test (topmost graphic under the pointer, in
// draw order), enter/exit, down, click on release over the pressed object, drag after the
// pointer moved pixelDragThreshold pixels (begin, moves with pixel deltas, drop on what is under
// the pointer at release, end), scroll; and keeps the selected object (set on press of an
// interactable selectable, cleared by a press elsewhere). Runs in Stage::Input after input.
#include <map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/ui/PointerEventData.h"

namespace eng {

class EventSystem : public Component {
  VOSTREL_COMPONENT(EventSystem)

  // The event system in use (the first enabled one).
  static Ref<EventSystem> current;

  Ref<GameObject> firstSelectedGameObject;
  int pixelDragThreshold = 10;
  bool sendNavigationEvents = true;  // kept for scene data; there is no keyboard navigation

  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  // Changes the selection: the old object gets OnDeselect, the new one OnSelect.
  void SetSelectedGameObject(GameObject* go);
  bool alreadySelecting() const { return selecting_; }
  // True when the pointer (-1 mouse, 0.. fingers) is over a UI target.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  // The last known state of a pointer (nullptr when unknown).
  const PointerEventData* GetPointerData(int pointerId) const;

  // Every UI target under a screen point, topmost first.
  static void RaycastAll(Vector2 screen, std::vector<RaycastResult>& out);
  // The topmost UI target under a screen point (invalid result when none).
  static RaycastResult RaycastTop(Vector2 screen);

  // One frame of pointer events from Input::pointers().
  void Process();
  // The UI hook: layout pass, then events on the current event system (made on first need).
  static void ProcessFrame();
  // The current event system, creating a persistent one when there is none.
  static EventSystem* EnsureExists();

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  ~EventSystem() override;

 private:
  void ProcessPress(PointerEventData& e, GameObject* over);
  void ProcessDrag(PointerEventData& e);
  void ProcessRelease(PointerEventData& e, GameObject* over);
  void HandleEnterExit(PointerEventData& e, GameObject* over);

  std::map<int, PointerEventData> pointers_;
  Ref<GameObject> selected_;
  bool selecting_ = false;
};

}  // namespace eng
