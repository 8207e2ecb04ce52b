/*
 * Judges when a task row is finished and carries out what follows. TaskManager copies the line's
 * numbers into the row and then calls the check, which reaches back to the manager for the line's
 * event and the completed count.
 */
#include "game/interaction/TaskUIData.h"

#include "platform/data/Registry.h"

#include "game/flow/GameManager.h"
#include "game/interaction/TaskManager.h"

void TaskUIData::CheckTaskCompletion(int taskIndexInList) {
  if (currentProgress < completedProgress || isCompleted) return;
  // Set before the event runs, so a progress report sent from inside it cannot complete the row a
  // second time.
  isCompleted = true;
  if (eng::Text* t = taskProgressText.Get()) t->gameObject()->SetActive(false);
  if (eng::GameObject* tick = tick_Box.Get()) tick->SetActive(true);
  TaskManager* tm = TaskManager::Instance();
  if (tm) {
    if (SubTask* line = tm->Line(taskIndexInList)) line->currentTaskCompleted.Invoke();
    tm->levelCompleteTaskCounter += 1;
  }
  if (GameManager* gm = GameManager::Instance()) {
    gm->ShowAds();
    gm->Analytics("Task " + RowName() + " Completed");
  }
}

// Every row's description widget has the same name, so the row's own name goes in front: two
// rows must not report the same event.
std::string TaskUIData::RowName() const {
  const eng::Text* t = taskDescriptionText.Get();
  if (!t) return "null";
  // A row object "Row2" with a widget object "Desc" gives "Row2 Desc (Text)"; the suffix is fixed
  // text.
  return gameObject()->name + " " + t->gameObject()->name + " (Text)";
}

REGISTER_COMPONENT(TaskUIData)
    .field("isCompleted", &TaskUIData::isCompleted)
    .field("taskMainEnum", &TaskUIData::taskMainEnum)
    .field("taskDescriptionText", &TaskUIData::taskDescriptionText)
    .field("taskProgressText", &TaskUIData::taskProgressText)
    .field("tick_Box", &TaskUIData::tick_Box)
    .field("tickImg", &TaskUIData::tickImg)
    .field("currentProgress", &TaskUIData::currentProgress)
    .field("completedProgress", &TaskUIData::completedProgress)
    .op("CheckTaskCompletion", &TaskUIData::CheckTaskCompletion);
