#pragma once
// A small trash item. Addressable even while the dustbin is held; picking it flies it into the
// held dustbin, or asks the player to pick the dustbin first.
#include "game/interaction/AssignEvents.h"
#include "game/interaction/IAUTO_DROP.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Outline.h"

class Trash_Item : public eng::Component, public AssignEvents, public IAUTO_DROP {
  VOSTREL_COMPONENT(Trash_Item)

  // Set false at start; nothing reads it (the item has no IActions).
  bool CanReposObject() const { return canReposObject_; }
  void SetCanReposObject(bool v) { canReposObject_ = v; }

  void Start() override;
  // Looked at: highlight and first button "PICK", unless something other than the dustbin is held.
  void AssignListener() override;
  // Into the dustbin when it is held, else the prompt "Pick Dustbin First".
  void PICK();
  // Flies into the level's dustbin; the first button is cleared and hidden.
  void DROP();
  // No longer looked at: highlight off.
  void RemoveWhenNotHit();
  void AutoDrop() override {}

 private:
  void PerformAction();
  bool canReposObject_ = false;
  eng::Ref<eng::Outline> outline;
};
