#pragma once
// One group of hint markers: the markers of one task kind.
#include <vector>

#include "game/interaction/TaskMainEnum.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/render/Outline.h"

class Hints_Data {
 public:
  TaskMainEnum taskMainEnum = TaskMainEnum::THROW_GARBAGE;
  std::vector<eng::Ref<eng::Outline>> outline;  // held in the data; never read
  std::vector<eng::Ref<eng::GameObject>> hints;  // the group's markers
};
