/*
 * Both operations share one helper that puts a two-step click on the item button: the click looks
 * up AssignEvents on the body and lets that object do its own wiring.
 */
#include "game/interaction/Enum_Main.h"

#include "platform/data/Registry.h"

#include "game/interaction/ActionBtn.h"
#include "game/interaction/AssignEvents.h"
#include "game/interaction/PhysicsPickup.h"

namespace {

void WireFirstToCurrentBody() {
  PhysicsPickup* pp = PhysicsPickup::Current();
  if (!pp) return;
  // The body is fixed at wiring time; with none, the button still shows but a click does nothing.
  ActionBtn::WireIn(ActionBtn::Slot::Item, "PICK", pp->curBody.Get(), [](eng::Rigidbody& r) {
    if (AssignEvents* ev = r.gameObject()->GetComponent<AssignEvents>()) ev->AssignListener();
  });
}

}  // namespace

void Enum_Main::AssignTrashBinListeners() { WireFirstToCurrentBody(); }
void Enum_Main::AssignOtherListeners() { WireFirstToCurrentBody(); }

REGISTER_COMPONENT(Enum_Main)
    .op("AssignTrashBinListeners", &Enum_Main::AssignTrashBinListeners)
    .op("AssignOtherListeners", &Enum_Main::AssignOtherListeners);
