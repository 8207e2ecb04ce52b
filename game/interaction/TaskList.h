#pragma once
// A level's task list: its lines in display order. Only the lines are used by the game; the
// event and the place name are data that scene files may carry.
#include <string>
#include <vector>

#include "game/interaction/SubTask.h"
#include "platform/core/SceneEvent.h"

class TaskList {
 public:
  eng::SceneEvent allTaskCompletedEvent;  // held in the data; never invoked
  std::string placeName;                  // held in the data; never read
  std::vector<SubTask> subTask;
};
