/*
 * Holds the engine's shared static clock values and puts them back to their starting state. Reset
 * repeats the initial values of the definitions, so a changed default has to be changed in both
 * places.
 */
#include "platform/core/Time.h"

namespace eng {
float Time::deltaTime = 0;
float Time::unscaledDeltaTime = 0;
float Time::time = 0;
float Time::unscaledTime = 0;
float Time::realtimeSinceStartup = 0;
float Time::timeScale = 1;
float Time::fixedDeltaTime = 0.02f;
float Time::fixedTime = 0;
int Time::frameCount = 0;
bool Time::inFixedStep = false;
double Time::timeD = 0;
double Time::realtimeD = 0;

void Time::Reset() {
  deltaTime = unscaledDeltaTime = time = unscaledTime = realtimeSinceStartup = 0;
  timeScale = 1;
  fixedDeltaTime = 0.02f;
  fixedTime = 0;
  frameCount = 0;
  inFixedStep = false;
  timeD = realtimeD = 0;
}
}  // namespace eng
