#pragma once
// The office hub: on start it shows the entry fade, places the player at `playerPos` and starts
// the office cut-scene; scene data binds its other operations to the office's controls.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"

class OfficeManager : public eng::Component {
  VOSTREL_COMPONENT(OfficeManager)

  eng::Ref<eng::Transform> playerPos;             // the player's start pose
  eng::Ref<eng::GameObject> fader;                // the entry fade
  eng::Ref<eng::GameObject> timelineActivation;   // the office cut-scene's object

  void Start() override;

  // Fades the on-screen controls in (true) or out (false).
  void DoFade(bool status);
  // Shows the mail manager's panel.
  void MailPanelActivation();
  // Loads the first job scene, "House_1".
  void LoadScene();

 private:
  eng::Routine EnterOffice();
};
