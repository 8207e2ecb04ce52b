#pragma once
// One task line: a kind, a progress shown as a count or a percentage, and a goal.
#include <string>

#include "game/interaction/TaskMainEnum.h"
#include "platform/core/SceneEvent.h"

class SubTask {
 public:
  TaskMainEnum taskMainEnum = TaskMainEnum::THROW_GARBAGE;
  bool isPercentage = false;
  std::string taskDescription;  // localisation key of the line's description
  int currentProgress = 0;
  int completedProgress = 0;
  eng::SceneEvent currentTaskCompleted;  // invoked once when the line completes

  // "{0}%" for a percentage line, "{0}/{1}" for a count line.
  std::string FormatProgress() const;
  // Same as FormatProgress.
  std::string Progress() const;
};
