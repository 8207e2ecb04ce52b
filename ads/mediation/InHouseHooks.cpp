/*
 * Forwards in-house ad requests to functions held in one process-wide set of slots. While a slot
 * is empty, its call answers false or does nothing. Install and Reset swap the whole set, and the
 * forwarding calls fetch their function anew each time, so a swap takes effect from the next call.
 */
#include "ads/mediation/InHouseHooks.h"

#include <string>

#include "platform/core/Log.h"

namespace {

InHouseHooks::Slots& S() {
  static InHouseHooks::Slots* s = new InHouseHooks::Slots();  // outlives exit-time destruction
  return *s;
}

}  // namespace

// Replaces the whole set: an entry left empty in s also drops the function installed there before.
void InHouseHooks::Install(Slots s) { S() = std::move(s); }

void InHouseHooks::Reset() { S() = Slots{}; }

const InHouseHooks::Slots& InHouseHooks::installed() { return S(); }

bool InHouseHooks::ShowInHouseAd(InHouseSlot slot) {
  auto fn = S().showInHouseAd;  // a copy: the call may reinstall the hooks
  if (fn) return fn(slot);
  eng::Log::Info(std::string("no in-house ad: ") + SlotName(slot));
  return false;
}

void InHouseHooks::HideInHouseAd(InHouseSlot slot) {
  auto fn = S().hideInHouseAd;
  if (fn) fn(slot);  // hiding an absent placement is a no-op, and hides run often: no line
}

bool InHouseHooks::IsShowing(InHouseSlot slot) {
  auto fn = S().isShowing;
  return fn ? fn(slot) : false;
}

bool InHouseHooks::IsWindowActive(InHouseSlot slot) {
  auto fn = S().isWindowActive;
  return fn ? fn(slot) : false;
}

void InHouseHooks::HideAllPlacements() {
  // Copied out, so a Reset made during the call does not destroy the function while it runs.
  auto fn = S().hideAllPlacements;
  if (fn) fn();
}

const char* InHouseHooks::SlotName(InHouseSlot slot) {
  switch (slot) {
    case InHouseSlot::Big: return "Big";
    case InHouseSlot::Native: return "Native";
    case InHouseSlot::TopBanner: return "TopBanner";
    case InHouseSlot::SmartBanner: return "SmartBanner";
    case InHouseSlot::InHouseAd: return "InHouseAd";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "?";
}
