#include "game/interaction/Enum_Main.h"

#include "game/flow/UIManager.h"
#include "game/interaction/ActionBtn.h"
#include "game/interaction/AssignEvents.h"
#include "game/interaction/PhysicsPickup.h"

namespace {

void WireFirstToCurrentBody() {
  PhysicsPickup* pp = PhysicsPickup::Current();
  UIManager* ui = UIManager::Instance();
  ActionBtn* b = ui ? ui->itemPickDropBtn.Get() : nullptr;
  if (!pp || !b) return;
  eng::Ref<eng::Rigidbody> body = pp->curBody;
  b->Wire("PICK", [body] {
    if (eng::Rigidbody* r = body.Get())
      if (AssignEvents* ev = r->gameObject()->GetComponent<AssignEvents>()) ev->AssignListener();
  });
}

}  // namespace

void Enum_Main::AssignTrashBinListeners() { WireFirstToCurrentBody(); }
void Enum_Main::AssignOtherListeners() { WireFirstToCurrentBody(); }

REGISTER_COMPONENT(Enum_Main)
    .op("AssignTrashBinListeners", &Enum_Main::AssignTrashBinListeners)
    .op("AssignOtherListeners", &Enum_Main::AssignOtherListeners);
