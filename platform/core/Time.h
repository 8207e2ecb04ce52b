#pragma once
// Frame time. Scaled values stop while timeScale is 0; unscaled and real-time values go on.
namespace eng {

struct Time {
  static float deltaTime;           // scaled seconds of this frame
  static float unscaledDeltaTime;   // unscaled seconds of this frame
  static float time;                // scaled seconds since start
  static float unscaledTime;        // unscaled seconds since start
  static float realtimeSinceStartup;
  static float timeScale;           // 1 normal, 0 stopped
  static float fixedDeltaTime;      // seconds per physics step (1/50)
  static float fixedTime;           // scaled time of the current physics step
  static int frameCount;
  static bool inFixedStep;          // true while FixedUpdate and the physics step run
  // deltaTime inside a fixed step, like the engine's own.
  static float DeltaTime() { return inFixedStep ? fixedDeltaTime : deltaTime; }
  static void Reset();
  // High-precision clocks the scheduler compares against.
  static double timeD;
  static double realtimeD;
};

}  // namespace eng
