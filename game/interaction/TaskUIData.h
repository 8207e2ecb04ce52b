#pragma once
// One row of the task panel: the description, the progress, and the tick shown when its line
// completes.
#include <string>
#include "game/interaction/TaskMainEnum.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

class TaskUIData : public eng::Component {
  VOSTREL_COMPONENT(TaskUIData)

  bool isCompleted = false;
  TaskMainEnum taskMainEnum = TaskMainEnum::THROW_GARBAGE;  // copied from its line
  eng::Ref<eng::Text> taskDescriptionText;
  eng::Ref<eng::Text> taskProgressText;
  eng::Ref<eng::GameObject> tick_Box;
  eng::Ref<eng::GameObject> tickImg;  // held in the data; never read
  int currentProgress = 0;            // copies of the line's values
  int completedProgress = 0;

  // Ticks the row once its line (index `taskIndexInList` of the level's list) has reached its
  // goal: hides the progress, shows the tick, runs the line's completion event, counts the line,
  // asks for an interstitial and reports the completion.
  void CheckTaskCompletion(int taskIndexInList);

  // How the completion report names this row: its description widget's object and type.
  std::string RowName() const;
};
