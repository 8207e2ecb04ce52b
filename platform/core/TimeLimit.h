#pragma once
// A limit on work that goes on outside the frame loop (a download, another thread). It has
// passed only once both the engine's real time and the wall clock are past it: headless, the
// engine's real time is the frames' own and runs far ahead of the clock, so on a busy machine
// such work would be given up before it could answer. In a window both clocks move together.
namespace eng {

struct TimeLimit {
  double realtime = 0;  // Time::realtimeD at the limit
  double wall = 0;      // WallSeconds() at the limit

  // The limit `seconds` from now on both clocks.
  static TimeLimit After(double seconds);
  // True once both clocks are at or past it.
  bool Passed() const;

  // The machine's steady clock in seconds, whatever the frames do.
  static double WallSeconds();
  // Tests steer the wall clock with a source of their own (nullptr: the machine's again).
  static void SetWallSource(double (*source)());
};

}  // namespace eng
