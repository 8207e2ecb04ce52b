/*
 * Turns an object in an endless routine while a separate looping tween moves it up and down. The
 * routine also counts whole turns and triggers the scale punch on a timer, through the same Pulse
 * that is registered as an operation, so both ways in raise the pulse count.
 */
#include "platform/tween/DemoSpinner.h"

#include "platform/data/Registry.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

namespace eng {

void DemoSpinner::Start() {
  StartRoutine(Spin());
  // The height is relative, so the bob is measured from where the object starts.
  Tween::LocalMoveY(transform(), bobHeight, bobSeconds)
      .SetRelative()
      .SetEase(Ease::InOutSine)
      .SetLoops(-1, LoopType::Yoyo);
}

void DemoSpinner::Pulse() {
  ++pulses;
  Tween::PunchScale(transform(), {0.2f, 0.2f, 0.2f}, 0.3f, 8, 0.5f);
}

Routine DemoSpinner::Spin() {
  float sincePulse = 0;
  for (;;) {
    float step = degreesPerSecond * Time::deltaTime;
    transform()->SetLocalRotation(Quaternion::AngleAxis(step, axis) * transform()->localRotation());
    // The absolute step counts backward spinning too. The loop handles large steps: 800 degrees
    // add 2 turns and leave 80.
    turned_ += std::fabs(step);
    while (turned_ >= 360) {
      turned_ -= 360;
      ++turns;
    }
    sincePulse += Time::deltaTime;
    if (pulseEvery > 0 && sincePulse >= pulseEvery) {
      // Starting again from zero drops any overshoot, so a long frame gives one pulse and not
      // several.
      sincePulse = 0;
      Pulse();
    }
    // Gives control back once per pass; without it the endless loop would never return.
    co_await NextFrame();
  }
}

REGISTER_COMPONENT(DemoSpinner)
    .field("axis", &DemoSpinner::axis)
    .field("degreesPerSecond", &DemoSpinner::degreesPerSecond)
    .field("bobHeight", &DemoSpinner::bobHeight)
    .field("bobSeconds", &DemoSpinner::bobSeconds)
    .field("pulseEvery", &DemoSpinner::pulseEvery)
    .op("Pulse", &DemoSpinner::Pulse);

}  // namespace eng
