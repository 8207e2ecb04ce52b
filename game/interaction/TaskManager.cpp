/*
 * Runs a level's tasks from the opening fader to the result image. The start routine fills the
 * panel's rows; after that each progress report finds a line and a row by kind, advances the line,
 * copies its numbers to the row and lets the row judge completion. A completing row raises
 * levelCompleteTaskCounter on this object, and the counter is then compared with the number of
 * lines to start the ending.
 */
#include "game/interaction/TaskManager.h"

#include "game/interaction/PaintWall.h"
#include "platform/data/Registry.h"

#include <algorithm>
#include <cmath>

#include "game/flow/GameManager.h"
#include "game/flow/UIManager.h"
#include "game/interaction/TaskUIData.h"
#include "game/interaction/TrashBin.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/localization/Localization.h"

eng::Ref<TaskManager> TaskManager::instance;

void TaskManager::Awake() { instance = this; }

void TaskManager::Start() { StartRoutine(LevelStart()); }

std::vector<SubTask>* TaskManager::Lines() {
  if (taskList.empty()) return nullptr;
  // Points into taskList, so the result must not be kept across a change to that vector.
  return &taskList[0].subTask;
}

SubTask* TaskManager::Line(int i) {
  auto* lines = Lines();
  if (!lines || i < 0 || i >= static_cast<int>(lines->size())) return nullptr;
  return &(*lines)[static_cast<size_t>(i)];
}

eng::Routine TaskManager::LevelStart() {
  if (eng::GameObject* f = fader.Get()) f->SetActive(true);
  co_await eng::WaitForSeconds(0.25f);
  Generate_Task();
  GameManager* gm = GameManager::Instance();
  if (gm && gm->player && playerPos) {
    gm->player->SetLocalPosition(playerPos->position());
    gm->player->SetLocalRotation(playerPos->rotation());
  }
  if (gm) {
    eng::Scene* s = eng::SceneManager::GetActiveScene();
    gm->Analytics((s ? s->name() : std::string()) + " Task Started");
  }
}

void TaskManager::Generate_Task() {
  UIManager* ui = UIManager::Instance();
  if (!ui) {
    eng::Log::Error("TaskManager: no UIManager in the scene; the task panel stays empty");
    return;
  }
  if (eng::GameObject* panel = ui->taskMainPanel.Get()) panel->SetActive(true);
  auto* lines = Lines();
  if (!lines) return;
  auto& loc = eng::Localization::Main();
  for (size_t i = 0; i < lines->size(); ++i) {
    // Line i is shown in row i. With 4 lines and 3 rows the first three are filled and the fourth
    // is logged; an empty row reference also ends the loop, so the rows behind it are not filled.
    if (i >= ui->taskUIList.size() || !ui->taskUIList[i]) {
      eng::Log::Error("TaskManager: line " + std::to_string(i) + " has no row in the task panel");
      break;
    }
    TaskUIData* row = ui->taskUIList[i].Get();
    const SubTask& line = (*lines)[i];
    row->gameObject()->SetActive(true);
    if (eng::Text* d = row->taskDescriptionText.Get())
      d->SetText(std::to_string(i + 1) + "- " + loc.Translate(line.taskDescription));
    if (eng::Text* p = row->taskProgressText.Get()) p->SetText(line.FormatProgress());
    // UpdateTaskList finds the row by this copy of the kind, not by its position.
    row->taskMainEnum = line.taskMainEnum;
  }
}

void TaskManager::UpdateTaskList(TaskMainEnum taskMainEnum, float percentage) {
  auto* lines = Lines();
  UIManager* ui = UIManager::Instance();
  if (!lines || !ui) return;
  // Line and row are searched separately and the first match wins in each. They belong together
  // because Generate_Task gave row i the kind of line i.
  int index = -1;
  for (size_t i = 0; i < lines->size(); ++i)
    if ((*lines)[i].taskMainEnum == taskMainEnum) {
      index = static_cast<int>(i);
      break;
    }
  TaskUIData* row = nullptr;
  for (auto& r : ui->taskUIList)
    if (r && r->taskMainEnum == taskMainEnum) {
      row = r.Get();
      break;
    }
  if (index < 0 || !row) return;

  SubTask& line = (*lines)[static_cast<size_t>(index)];
  if (line.isPercentage) {
    // Truncation toward zero: 89.99 shows 89 and does not reach a goal of 90.
    float t = std::trunc(percentage);
    // Casting a float that does not fit an int is undefined behaviour, so the value is first held
    // within a billion either way; NaN and infinity become 0.
    line.currentProgress = std::isfinite(t) ? static_cast<int>(std::clamp(t, -1e9f, 1e9f)) : 0;
  } else {
    // A count line ignores the percentage argument, so callers such as TileTrigger just pass 0.
    line.currentProgress += 1;
  }
  if (eng::Text* p = row->taskProgressText.Get()) p->SetText(line.FormatProgress());
  row->currentProgress = line.currentProgress;
  row->completedProgress = line.completedProgress;
  // The row compares its own copies, so both must be written before this call. The call may raise
  // levelCompleteTaskCounter, which is why the test for the level's end comes after it.
  row->CheckTaskCompletion(index);
  if (levelCompleteTaskCounter >= static_cast<int>(lines->size())) StartRoutine(LevelComplete());
}

eng::Routine TaskManager::LevelComplete() {
  co_await eng::WaitForSeconds(2.1f);
  if (eng::GameObject* r = resultImg.Get()) r->SetActive(true);
}

void TaskManager::Restart() {
  if (UIManager* ui = UIManager::Instance()) ui->UnlockLevel();
}

REGISTER_COMPONENT(TaskManager)
    .field("taskList", &TaskManager::taskList)
    .field("trashBin", &TaskManager::trashBin)
    .field("paintWall", &TaskManager::paintWall)
    .field("fader", &TaskManager::fader)
    .field("resultImg", &TaskManager::resultImg)
    .field("playerPos", &TaskManager::playerPos)
    .field("levelCompleteTaskCounter", &TaskManager::levelCompleteTaskCounter)
    .op("UpdateTaskList", &TaskManager::UpdateTaskList)
    .op("Generate_Task", &TaskManager::Generate_Task)
    .op("Restart", &TaskManager::Restart);
