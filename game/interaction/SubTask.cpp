/*
 * Turns a task line's numbers into display text and registers its fields by name for data.
 */
#include "game/interaction/SubTask.h"

#include "platform/data/Registry.h"

std::string SubTask::FormatProgress() const {
  // A percentage line leaves out its goal: progress 45 gives "45%", while a count line at 2 of 5
  // gives "2/5".
  if (isPercentage) return std::to_string(currentProgress) + "%";
  return std::to_string(currentProgress) + "/" + std::to_string(completedProgress);
}

std::string SubTask::Progress() const { return FormatProgress(); }

REGISTER_STRUCT(SubTask)
    .field("taskMainEnum", &SubTask::taskMainEnum)
    .field("isPercentage", &SubTask::isPercentage)
    .field("taskDescription", &SubTask::taskDescription)
    .field("currentProgress", &SubTask::currentProgress)
    .field("completedProgress", &SubTask::completedProgress)
    .field("currentTaskCompleted", &SubTask::currentTaskCompleted);
