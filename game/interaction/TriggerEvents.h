#pragma once
// A trigger volume that reacts only to colliders whose object has one of the accepted tags, and
// runs a scene event for each entry, stay and exit. Derived triggers replace the entry step and
// call this one first.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneEvent.h"
#include "platform/physics/Collider.h"

class TriggerEvents : public eng::Component {
  VOSTREL_COMPONENT(TriggerEvents)

  std::vector<std::string> strs;  // accepted tags
  eng::SceneEvent OnEnterTriggerEvent;
  eng::SceneEvent OnExitTriggerEvent;
  eng::SceneEvent OnStayTriggerEvent;

  // Whether `col`'s object carries one of the accepted tags (false for an empty list).
  bool CheckTags(eng::Collider* col) const;

  void OnTriggerEnter(eng::Collider* other) override;
  void OnTriggerStay(eng::Collider* other) override;
  void OnTriggerExit(eng::Collider* other) override;
};
