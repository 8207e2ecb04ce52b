/*
 * Lets the player start and stop painting a surface with the second button, and moves a tool model
 * over the spot looked at while painting is on. AssignListener serves both states: idle, it offers
 * the start; painting, it offers the stop, follows the hit point and reports coverage to the task
 * list. PICK and DROP switch between the states through isPainting, which AssignListener reads on
 * its next call. The button callbacks hold a weak handle, so a press after the surface is gone
 * does nothing.
 */
#include "game/interaction/PaintTrigger.h"
#include "platform/data/Registry.h"

#include "game/flow/UIManager.h"
#include "game/interaction/ActionBtn.h"
#include "game/interaction/PhysicsPickup.h"
#include "game/interaction/TaskManager.h"
#include "game/interaction/TotalPaintables_.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

void PaintTrigger::Start() {
  SetCanReposObject(true);
  // The tool model stays hidden until PICK shows it.
  if (eng::Transform* m = mesh.Get()) m->gameObject()->SetActive(false);
}

void PaintTrigger::AssignListener() {
  PhysicsPickup* pp = PhysicsPickup::Current();
  if (!isPainting) {
    UIManager* ui = UIManager::Instance();
    if (ActionBtn* b = ui ? ui->trashbinPickAndDropBtn.Get() : nullptr) {
      eng::Ref<PaintTrigger> self(this);
      b->Wire("Start Paint", [self] {
        if (PaintTrigger* p = self.Get()) p->PerformAction();
      });
    }
    // This is the pickup's own ray length, so the longer reach applies to the whole pick ray and
    // not just to this surface.
    if (pp) pp->rayDistance = 19;
    return;
  }
  // The stop stays on offer while painting: after a look away has hidden the button, looking
  // back shows it again (otherwise painting could never be stopped).
  WireStop();
  if (!pp || pp->hitInfo.empty()) return;
  // When the call comes from Pick_Item, hit 0 was filled by the cast just made, so point and
  // normal belong to this frame.
  const eng::RaycastHit& hit = pp->hitInfo[0];
  eng::Vector3 p = hit.point, n = hit.normal;
  if (eng::Transform* m = mesh.Get()) {
    eng::Quaternion q = eng::Quaternion::FromToRotation(p + meshRotationOffset, n * -1.0f);
    // Eases toward the hit: at 60 frames a second t is 21/60 = 0.35 of the remaining gap. The
    // clamp makes a frame longer than 1/21 s land on the target instead of passing it.
    float t = eng::Mathf::Clamp01(eng::Time::deltaTime * 21);
    m->SetPosition(eng::Vector3::Lerp(m->position(), p, t));
    m->SetRotation(eng::Quaternion::Slerp(m->rotation(), q, t));
  }
  TotalPaintables_* total = totalPaintables_.Get();
  if (!total) return;  // invalid scene data: nothing to count against
  // Runs before currentPaintVal is read, so the report carries the value as it stands after this
  // call.
  total->Divider(GetComponent<eng::ChannelCounter>());
  if (TaskManager* tm = TaskManager::Instance()) tm->UpdateTaskList(taskMainEnum, total->currentPaintVal);
}

void PaintTrigger::PerformAction() { PICK(); }

void PaintTrigger::WireStop() {
  UIManager* ui = UIManager::Instance();
  if (ActionBtn* b = ui ? ui->trashbinPickAndDropBtn.Get() : nullptr) {
    eng::Ref<PaintTrigger> self(this);
    b->Wire("Stop Paint", [self] {
      if (PaintTrigger* p = self.Get()) p->DROP();
    });
  }
}

void PaintTrigger::PICK() {
  isPainting = true;
  // Wired here too, so the button changes with the press and does not wait for the next look.
  WireStop();
  if (eng::Transform* m = mesh.Get()) m->gameObject()->SetActive(true);
}

void PaintTrigger::DROP() {
  isPainting = false;
  if (eng::Transform* m = mesh.Get()) m->gameObject()->SetActive(false);
  UIManager* ui = UIManager::Instance();
  // Without its listeners the button cannot run DROP again; the next look finds isPainting false
  // and wires the start.
  if (ActionBtn* b = ui ? ui->trashbinPickAndDropBtn.Get() : nullptr)
    if (eng::Button* btn = b->button()) btn->onClick.RemoveAllListeners();
}

void PaintTrigger::RemoveWhenNotHit() { DROP(); }

REGISTER_COMPONENT(PaintTrigger)
    .field("taskMainEnum", &PaintTrigger::taskMainEnum)
    .field("channelCounter", &PaintTrigger::channelCounter)
    .field("mesh", &PaintTrigger::mesh)
    .field("cleanedMat", &PaintTrigger::cleanedMat)
    .field("meshRotationOffset", &PaintTrigger::meshRotationOffset)
    .field("isPainting", &PaintTrigger::isPainting)
    .field("totalPaintables_", &PaintTrigger::totalPaintables_)
    .op("AssignListener", &PaintTrigger::AssignListener)
    .op("PICK", &PaintTrigger::PICK)
    .op("DROP", &PaintTrigger::DROP)
    .op("RemoveWhenNotHit", &PaintTrigger::RemoveWhenNotHit)
    .op("AutoDrop", &PaintTrigger::AutoDrop);
