#pragma once
// The level's task list: interactables report progress by kind, the matching line and row
// advance, rows are ticked as lines complete, and once every line is complete the result image
// shows 2.1 seconds of game time later. One per job scene.
#include <vector>

#include "game/interaction/TaskList.h"
#include "game/interaction/TaskMainEnum.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"

class TrashBin;
class PaintWall;

class TaskManager : public eng::Component {
  VOSTREL_COMPONENT(TaskManager)

  // The current scene's task manager (empty when none is alive).
  static TaskManager* Instance() { return instance.Get(); }

  std::vector<TaskList> taskList;  // only element 0 is used
  eng::Ref<TrashBin> trashBin;     // the level's dustbin
  eng::Ref<PaintWall> paintWall;   // the level's paint roller; never read
  eng::Ref<eng::GameObject> fader;
  eng::Ref<eng::GameObject> resultImg;
  eng::Ref<eng::Transform> playerPos;  // the player's start pose
  int levelCompleteTaskCounter = 0;

  void Awake() override;
  void Start() override;

  // Reports progress on the first line of `taskMainEnum`: one count, or the percentage for a
  // percentage line.
  void UpdateTaskList(TaskMainEnum taskMainEnum, float percentage);
  // Fills the task panel's rows from line list 0.
  void Generate_Task();
  // Shows the level-complete panel and unlocks the next mail (bound in scene data).
  void Restart();

  // Line i of list 0, nullptr when there is none.
  SubTask* Line(int i);
  // The lines of list 0 (empty when the level has no list).
  std::vector<SubTask>* Lines();

 private:
  static eng::Ref<TaskManager> instance;
  eng::Routine LevelStart();
  eng::Routine LevelComplete();
};
