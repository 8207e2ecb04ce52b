#pragma once
// A small showcase of the core and the tweens for the Demo scene: a wait routine turns the
// object every frame and punches its scale now and then, while a looping tween bobs it up and
// down.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

class DemoSpinner : public Component {
  VOSTREL_COMPONENT(DemoSpinner)
 public:
  Vector3 axis{0, 1, 0};
  float degreesPerSecond = 90;  // game time: stops with the time scale
  float bobHeight = 0.25f;      // local units up from where it starts
  float bobSeconds = 1;         // one way
  float pulseEvery = 2;         // seconds between scale punches; 0 for none
  int turns = 0;                // whole turns so far
  int pulses = 0;

  void Start() override;
  // Punches the scale once.
  void Pulse();

 private:
  Routine Spin();
  float turned_ = 0;
};

}  // namespace eng
