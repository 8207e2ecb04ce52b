#pragma once
// The ads layer's door to the in-house side (the registry of in-house placements and the
// placements themselves). The facade and the network adapters call only these; the in-house
// registry fills the slots on its Awake. Until it does, each call logs and reports that there is
// no in-house ad, so a run without the in-house side still answers every ad request.
#include <functional>

// The registry's slots the ads layer shows and hides.
enum class InHouseSlot { Big, Native, TopBanner, SmartBanner, InHouseAd };

class InHouseHooks {
 public:
  struct Slots {
    // Shows the placement in `slot`; false when the slot holds no live placement.
    std::function<bool(InHouseSlot)> showInHouseAd;
    // Hides the placement in `slot`; nothing when the slot is empty.
    std::function<void(InHouseSlot)> hideInHouseAd;
    // The slot holds a live placement whose IsShowing is set.
    std::function<bool(InHouseSlot)> isShowing;
    // The slot holds a live placement whose promo window is active.
    std::function<bool(InHouseSlot)> isWindowActive;
    // Every placement in the loaded scenes hides; a level-list tile's object is destroyed.
    std::function<void()> hideAllPlacements;
  };

  // Installs the in-house side's calls; an empty entry keeps the default for that call.
  static void Install(Slots s);
  // Back to the defaults (the in-house registry's OnDestroy, tests).
  static void Reset();
  static const Slots& installed();

  static bool ShowInHouseAd(InHouseSlot slot);
  static void HideInHouseAd(InHouseSlot slot);
  static bool IsShowing(InHouseSlot slot);
  static bool IsWindowActive(InHouseSlot slot);
  static void HideAllPlacements();

  // The slot's name as scene data and the log write it ("Big", "InHouseAd", ...).
  static const char* SlotName(InHouseSlot slot);
};
