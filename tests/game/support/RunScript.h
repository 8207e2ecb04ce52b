#pragma once
// Plays a loaded scenario script frame by frame, as the program does, for the game's tests.
#include "app/ScenarioRunner.h"
#include "game/support/GameTestSupport.h"
#include "platform/core/Engine.h"

namespace gametest {

// The runner's exit code once the script ended, -1 when it was still running after maxFrames.
inline int RunScript(ScenarioRunner& runner, int maxFrames) {
  for (int i = 0; i < maxFrames && !runner.Finished(); ++i) {
    runner.BeforeFrame();
    if (runner.Finished()) break;
    eng::Engine::Step(kFrame);
  }
  return runner.Finished() ? runner.ExitCode() : -1;
}

}  // namespace gametest
