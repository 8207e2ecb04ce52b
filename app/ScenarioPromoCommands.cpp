// Scenario commands and dump fields of the in-house placements.
//
//   promo-show InHouseAd      # the registry shows a slot (Big, Native, TopBanner, SmartBanner, InHouseAd, Icon)
//   promo-hide InHouseAd
//   promo-click InHouseAd     # the slot's call to action, as a player's click
//   expect promo.slots.InHouseAd.countdown "3"
#include <string>

#include <nlohmann/json.hpp>

#include "ads/promotion/CrossPromoController.h"
#include "ads/promotion/IH_AdsManager.h"
#include "ads/promotion/IH_VideoAdsManager.h"
#include "app/ScenarioPromoCommands.h"
#include "app/ScenarioRunner.h"
#include "platform/core/Find.h"

namespace {

using R = ScenarioRunner::Result;
using Call = ScenarioRunner::Call;
using nlohmann::json;

// Yields null in three cases alike: no registry exists, the name is unknown (the match is
// case-sensitive), or the slot holds nothing. Callers must check before use.
CrossPromoController* SlotByName(const std::string& n) {
  IH_AdsManager* m = IH_AdsManager::Instance();
  if (!m) return nullptr;
  if (n == "Big") return m->Big.Get();
  if (n == "Native") return m->Native.Get();
  if (n == "TopBanner") return m->TopBanner.Get();
  if (n == "SmartBanner") return m->SmartBanner.Get();
  if (n == "InHouseAd") return m->InHouseAd.Get();
  if (n == "Icon") return m->Icon.Get();
  return nullptr;
}

// Takes a non-null placement; both dump loops below and the null check in SlotByName's callers
// ensure that.
json Placement(const CrossPromoController* c) {
  json p = json::object();
  p["kind"] = InHouseName(c->inHouse);
  p["shown"] = c->IsShowing;
  p["window"] = c->windowActive();
  p["entries"] = c->Apps.size();
  p["files"] = c->downloadedFiles.size();
  p["passes"] = c->cataloguePasses();
  const AppItem* e = c->shownEntry();
  // Pointer subtraction turns the entry into its position in Apps, so an entry two places past the
  // first gives 2. It holds only while shownEntry() points into that same array; -1 stands for no
  // entry.
  p["entryIndex"] = e ? static_cast<int>(e - c->Apps.data()) : -1;
  p["entryId"] = e ? e->Id : std::string();
  p["countdown"] = c->countdownText();
  p["closeClickable"] = c->closeClickable();
  return p;
}

// The action is a template argument, so each instantiation is a plain function whose address
// RegisterCommand can take. It finishes in its first call with Next and does not check the effect;
// a script reads that from the "promo" field.
template <void (*Act)(CrossPromoController*)>
R SlotCommand(Call& c) {
  CrossPromoController* p = SlotByName(c.args[1]);
  if (!p) {
    c.error = c.args[0] + ": no placement in slot " + c.args[1] + " (Big, Native, TopBanner, SmartBanner, InHouseAd, Icon)";
    return R::Fail;
  }
  Act(p);
  return R::Next;
}

void Show(CrossPromoController* p) { IH_AdsManager::ShowInHouseAd(p); }
void Hide(CrossPromoController* p) { IH_AdsManager::HideInHouseAd(p); }
void Click(CrossPromoController* p) { p->ClickCallToAction(); }

// The lambda runs while the program's statics are initialised, so the commands and the field
// register without an explicit call.
[[maybe_unused]] const bool kRegistered = [] {
  ScenarioRunner::RegisterCommand("promo-show", 1, 1, "promo-show SLOT  -- the in-house registry shows a slot's placement",
                                  &SlotCommand<&Show>);
  ScenarioRunner::RegisterCommand("promo-hide", 1, 1, "promo-hide SLOT  -- the in-house registry hides a slot's placement",
                                  &SlotCommand<&Hide>);
  ScenarioRunner::RegisterCommand("promo-click", 1, 1, "promo-click SLOT  -- click the placement's call to action",
                                  &SlotCommand<&Click>);

  // "promo": the registry's slots and every placement in the loaded scenes; null without them.
  ScenarioRunner::RegisterDumpField("promo", [](json& v) {
    IH_AdsManager* m = IH_AdsManager::Instance();
    auto all = eng::FindObjectsOfType<CrossPromoController>(true);
    if (!m && all.empty()) {
      v = nullptr;
      return;
    }
    v = json::object();
    // With placements but no registry, this is 0 and "slots" stays an empty object, since
    // SlotByName then finds nothing.
    v["registered"] = m ? m->promoControllers.size() : 0;
    v["slots"] = json::object();
    // Empty slots are left out rather than written as null. Names here must match those in
    // SlotByName, or they drop out silently.
    for (const char* n : {"Big", "Native", "TopBanner", "SmartBanner", "InHouseAd", "Icon"})
      if (CrossPromoController* c = SlotByName(n)) v["slots"][n] = Placement(c);
    v["placements"] = json::array();
    for (CrossPromoController* c : all) v["placements"].push_back(Placement(c));
    IH_VideoAdsManager* vm = IH_VideoAdsManager::Instance();
    v["startUp"] = vm ? vm->startUpState() : std::string("no video manager");
    v["videos"] = vm ? vm->downloadedFiles.size() : 0;
  });
  return true;
}();

}  // namespace

// Acts on the InHouseAd slot only. None means nothing is up or pending, Waiting means it cannot be
// closed yet, so the caller may ask again, and Closed means the button was pressed.
PromoFullScreen ClosePromoFullScreen() {
  IH_AdsManager* m = IH_AdsManager::Instance();
  CrossPromoController* p = m ? m->InHouseAd.Get() : nullptr;
  // A placement not yet showing but with a show pending passes this test and ends as Waiting, so a
  // caller does not mistake it for None.
  if (!p || (!p->IsShowing && !p->showPending())) return PromoFullScreen::None;
  // Its close button cannot be pressed before the countdown ends, whatever the caller asks.
  if (!p->IsShowing || !p->closeClickable() || !p->OkBtn) return PromoFullScreen::Waiting;
  p->OkBtn->Press();
  return PromoFullScreen::Closed;
}
