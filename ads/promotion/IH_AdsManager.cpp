/*
 * Connects the mediation side to the placements: the first manager to awake installs a set of
 * callbacks that turn a slot into its controller and show, hide or query it. The callbacks look
 * the manager up through Instance on each call, so they hold no pointer to it. The manager also
 * lists its filled slots, so DestroyCrossPromo can remove them together.
 */
#include "ads/promotion/IH_AdsManager.h"

#include "ads/mediation/InHouseHooks.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/data/Registry.h"

eng::Ref<IH_AdsManager> IH_AdsManager::instance;

// Icon has no case here, so the hooks cannot reach it, though it is listed for destruction. An
// unknown value gives null, which callers treat as no placement.
CrossPromoController* IH_AdsManager::Slot(int s) const {
  switch (static_cast<InHouseSlot>(s)) {
    case InHouseSlot::Big: return Big.Get();
    case InHouseSlot::Native: return Native.Get();
    case InHouseSlot::TopBanner: return TopBanner.Get();
    case InHouseSlot::SmartBanner: return SmartBanner.Get();
    case InHouseSlot::InHouseAd: return InHouseAd.Get();
  }
  return nullptr;
}

void IH_AdsManager::Awake() {
  if (!instance) {
    instance = this;
    // The facade's door to the placements; a slot left empty answers "no in-house ad".
    InHouseHooks::Install({
        [](InHouseSlot s) {
          IH_AdsManager* m = Instance();
          CrossPromoController* c = m ? m->Slot(static_cast<int>(s)) : nullptr;
          if (!c) return false;
          // True means a show was requested; ShowRoutine may still end without opening the window.
          ShowInHouseAd(c);
          return true;
        },
        [](InHouseSlot s) {
          IH_AdsManager* m = Instance();
          HideInHouseAd(m ? m->Slot(static_cast<int>(s)) : nullptr);
        },
        [](InHouseSlot s) {
          IH_AdsManager* m = Instance();
          CrossPromoController* c = m ? m->Slot(static_cast<int>(s)) : nullptr;
          return c && c->IsShowing;
        },
        [](InHouseSlot s) {
          IH_AdsManager* m = Instance();
          CrossPromoController* c = m ? m->Slot(static_cast<int>(s)) : nullptr;
          return c && c->windowActive();
        },
        [] {
          // Level tiles are destroyed with their objects, while other placements are hidden and
          // can be shown again.
          for (CrossPromoController* c : eng::FindObjectsOfType<CrossPromoController>(true)) {
            if (c->inHouse == InHouse::LevelAd) eng::GameObject::Destroy(c->gameObject());
            else c->HideInhouseAd();
          }
        },
    });
  }
  GetAllCrossPromoInToList();
}

void IH_AdsManager::OnDestroy() {
  // A second manager did not install the hooks, so its end must not remove those of the first.
  if (instance.Get() == this) {
    instance = nullptr;
    InHouseHooks::Reset();
  }
}

void IH_AdsManager::GetAllCrossPromoInToList() {
  for (auto* slot : {&Big, &Native, &TopBanner, &SmartBanner, &InHouseAd, &Icon})
    if (*slot) promoControllers.push_back(*slot);
}

void IH_AdsManager::ShowInHouseAd(CrossPromoController* crossPromo) {
  if (crossPromo && !crossPromo->IsDestroying()) crossPromo->ShowAd();
}

void IH_AdsManager::HideInHouseAd(CrossPromoController* crossPromo) {
  if (crossPromo && !crossPromo->IsDestroying()) crossPromo->HideInhouseAd();
}

void IH_AdsManager::DestroyCrossPromo() {
  // The check skips placements that have already been destroyed.
  for (auto& c : promoControllers)
    if (c) eng::GameObject::DestroyImmediate(c->gameObject());
  promoControllers.clear();
}

REGISTER_COMPONENT(IH_AdsManager)
    .field("Big", &IH_AdsManager::Big)
    .field("Native", &IH_AdsManager::Native)
    .field("TopBanner", &IH_AdsManager::TopBanner)
    .field("SmartBanner", &IH_AdsManager::SmartBanner)
    .field("InHouseAd", &IH_AdsManager::InHouseAd)
    .field("Icon", &IH_AdsManager::Icon)
    .op("DestroyCrossPromo", &IH_AdsManager::DestroyCrossPromo);
