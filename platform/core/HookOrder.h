#pragma once
// The order of the engine's own hooks inside Stage::Input (Engine::AddHook runs lower first).
// One table, so a new hook finds its place among the others instead of guessing a number.
namespace eng::hook_order {

constexpr int kHttpPoll = -1000;        // finished requests' callbacks, before anything reads input
constexpr int kAnrHeartbeat = -1000;    // the watchdog's heartbeat (platform/sdk/java)
constexpr int kAdSandbox = -200;        // the ad sandbox's timers (platform/sdk/adsandbox)
constexpr int kInputScript = -200;      // scripted input is queued
constexpr int kMainThreadQueue = -100;  // work posted from other threads (platform/sdk)
constexpr int kInputApply = -100;       // queued device and script input becomes this frame's state
constexpr int kUiEvents = 100;          // the UI event system dispatches pointer events

}  // namespace eng::hook_order
