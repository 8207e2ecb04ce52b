#pragma once
// A character card on the slot board: follows the pointer while dragged and goes back to where
// it started unless a slot took it.
#include <memory>

#include "game/flow/CharacterData.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/EventHandlers.h"

namespace eng {
class Graphic;
}

class Dragger : public eng::Component,
                public eng::IBeginDragHandler,
                public eng::IDragHandler,
                public eng::IEndDragHandler {
  VOSTREL_COMPONENT(Dragger)

  eng::Ref<eng::Graphic> _raycastTarget;  // off while dragged, so the slot below takes the drop
  std::shared_ptr<CharacterData> characterData;
  eng::Vector2 defaultPos;

  bool CanDrag() const { return canDrag_; }
  void SetCanDrag(bool on) { canDrag_ = on; }
  // Back to the start position, free and a pointer target again.
  void ResetDragger();

  void Start() override;
  void OnBeginDrag(eng::PointerEventData& e) override;
  void OnDrag(eng::PointerEventData& e) override;
  void OnEndDrag(eng::PointerEventData& e) override;

 private:
  void PlaceAtStart();
  bool canDrag_ = true;
};
