/*
 * Sets one deadline on two clocks, the engine's real time and a steady wall clock. After reads
 * both at the same moment, and Passed compares each with its own limit.
 */
#include "platform/core/TimeLimit.h"

#include <chrono>

#include "platform/core/Time.h"

namespace eng {
namespace {
double (*wallSource)() = nullptr;
}

double TimeLimit::WallSeconds() {
  if (wallSource) return wallSource();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void TimeLimit::SetWallSource(double (*source)()) { wallSource = source; }

TimeLimit TimeLimit::After(double seconds) { return {Time::realtimeD + seconds, WallSeconds() + seconds}; }

bool TimeLimit::Passed() const { return Time::realtimeD >= realtime && WallSeconds() >= wall; }

}  // namespace eng
