#pragma once
// What the tween tests share: frames of the engine at 60 Hz.
#include "platform/core/Engine.h"

namespace tweentest {

constexpr double kFrame = 1.0 / 60;

inline void Frames(int n) {
  for (int i = 0; i < n; ++i) eng::Engine::Step(kFrame);
}

}  // namespace tweentest
