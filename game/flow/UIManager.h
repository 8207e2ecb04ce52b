#pragma once
// The level UI of a gameplay scene: its panels, the two context buttons, the task panel, the
// information prompt and the level-complete unlock. One per scene; the last created is
// `instance`. The level navigation (pause, replay, next, skip...) is added in its own section.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/data/Prefab.h"
#include "platform/data/Registry.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

class ActionBtn;
class Filler;
class TaskUIData;

class UIManager : public eng::Component {
  VOSTREL_COMPONENT(UIManager)

  static eng::Ref<UIManager> instance;
  // The current scene's level UI (empty when none is alive).
  static UIManager* Instance() { return instance.Get(); }

  eng::Ref<eng::GameObject> pausePanel;
  eng::Ref<eng::GameObject> completePanel;
  eng::Ref<eng::GameObject> failedPanel;  // no operation reads it
  eng::Ref<ActionBtn> trashbinPickAndDropBtn;  // the second context button: carried tools
  eng::Ref<ActionBtn> itemPickDropBtn;         // the first context button: loose items, places
  eng::Ref<eng::CanvasGroup> controls;         // the on-screen player controls
  eng::Ref<eng::GameObject> taskMainPanel;
  eng::Ref<Filler> filler;  // a fill gauge; no operation reads it
  std::vector<eng::Ref<TaskUIData>> taskUIList;  // the task rows, in display order
  eng::Ref<eng::Transform> infoPanel;            // the information prompt
  eng::Ref<eng::Text> infoText;
  eng::Prefab* textFloat = nullptr;  // the floating reward text

  void Awake() override;

  // [SECTION] level context
  // Shows the translated term in the information prompt for 3.5 s; ignored while one shows.
  void ShowPrompt(std::string infoStr);
  // Shows the level-complete panel and unlocks the next mail when this is the newest one.
  void UnlockLevel();
};
