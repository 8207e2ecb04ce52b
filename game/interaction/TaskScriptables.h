#pragma once
// A data asset pairing a description key with a task kind; scene data may hold it, the game
// reads nothing from it.
#include <string>

#include "game/interaction/TaskMainEnum.h"
#include "platform/data/Asset.h"

class TaskScriptables : public eng::Asset {
  VOSTREL_ASSET(TaskScriptables)
  std::string taskDescription;
  TaskMainEnum taskMainEnum = TaskMainEnum::THROW_GARBAGE;
};
