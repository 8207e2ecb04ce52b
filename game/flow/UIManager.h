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
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace eng {
class Prefab;  // a template: the .cpp includes platform/data/Prefab.h
}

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

  // [SECTION] navigation (UIManagerNavigation.cpp)
  // Fades `controls` to opacity 1 (true) or 0 over 0.25 s; they take input as `status` at once.
  void ControlFader(bool status);
  // Shows the pause panel and asks for an interstitial; the time scale is the facade's concern.
  void Pause();
  // Hides the pause panel.
  void Resume();
  // Loads the active scene again.
  void Replay();
  // Loads the first job scene, "House_1".
  void LoadScene();
  // Loads the main menu.
  void Home();
  // Opens the game's store page through the ads facade.
  void RateUs();
  // Moves "Mails" on (0 -> 1 -> 2, then 0 or 1 at random) and loads that job scene.
  void Next();
  // Finishes the level unplayed: unlock, "Level<N>Skiped" event, a rewarded ad.
  void SkipLevel();
  // Spawns the floating reward text "+N" (N from 5 to 99) at `t`, gone after 5 s.
  void Generate_Effect(eng::Transform* t);
};
