/*
 * Moves an in-house ad tile out of its list and back in two stages. Awake records where the tile
 * sat, claims an index, switches the promo window off and detaches the tile; WaitForWindow then
 * waits for the window to become active and restores the tile with its saved layout. Tiles agree
 * on indexes by looking at one another, with no shared counter.
 */
#include "ads/mediation/hooks/LevelsAdsHandler.h"

#include <algorithm>

#include "ads/mediation/Adds.h"
#include "ads/promotion/CrossPromoController.h"
#include "ads/promotion/IH_VideoAdsManager.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Registry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

void LevelsAdsHandler::Awake() {
  if (Adds::AdsOff()) {
    eng::GameObject::Destroy(gameObject());
    return;
  }
  // Position and parent must be read before the tile is detached below, as WaitForWindow needs
  // both to put it back.
  SiblingIndex = transform()->GetSiblingIndex();
  home_ = transform()->parent();
  m_ScrollRect = GetComponentInParent<eng::ScrollRect>();
  m_ScrollViewAdd = GetComponent<CrossPromoController>();
  AssignIndex();
  if (InhouseIndex < 0) return;  // a fourth tile: destroyed
  if (!m_ScrollViewAdd) {
    eng::Log::Error("LevelsAdsHandler: " + gameObject()->name + " has no CrossPromoController beside it");
    return;
  }
  // Switched off so that WaitForWindow reacts to a later showing, not to a window the scene left
  // on.
  if (eng::GameObject* w = m_ScrollViewAdd->PromoWindow.Get()) w->SetActive(false);
  if (auto* rt = dynamic_cast<eng::RectTransform*>(transform())) {
    place_ = {rt->anchorMin(), rt->anchorMax(), rt->pivot(), rt->anchoredPosition(), rt->sizeDelta()};
    hasPlace_ = true;
  }
  transform()->SetParent(nullptr, true);
  StartRoutine(WaitForWindow());
}

void LevelsAdsHandler::AssignIndex() {
  // An index once given is kept, so calling this again changes nothing.
  if (InhouseIndex != -1) return;
  int largest = -1;
  for (LevelsAdsHandler* h : eng::FindObjectsOfType<LevelsAdsHandler>(true))
    if (h != this) largest = std::max(largest, h->InhouseIndex);
  // With no other tile, -1 + 1 gives 0; beside tiles 0 and 1 it gives 2; beside a tile 2 it gives
  // 3, which reaches kMaxTiles.
  int next = largest + 1;
  if (next >= kMaxTiles) {
    eng::GameObject::Destroy(gameObject());
    return;
  }
  InhouseIndex = next;
  IH_VideoAdsManager* v = IH_VideoAdsManager::Instance();
  // Video needs a downloaded file at this index: with two files, tiles 0 and 1 use video and tile
  // 2 does not.
  useVideo = v && InhouseIndex < static_cast<int>(v->downloadedFiles.size());
  if (CrossPromoController* c = GetComponent<CrossPromoController>()) {
    c->levelIndex = InhouseIndex;
    c->levelUseVideo = useVideo;
  }
}

bool LevelsAdsHandler::WindowActive() const {
  CrossPromoController* c = m_ScrollViewAdd.Get();
  eng::GameObject* w = c ? c->PromoWindow.Get() : nullptr;
  // A missing placement or window counts as inactive, so the wait simply goes on.
  return w && w->activeSelf();
}

eng::Routine LevelsAdsHandler::WaitForWindow() {
  co_await eng::WaitUntil([this] { return WindowActive(); });
  eng::Transform* into = nullptr;
  if (eng::ScrollRect* s = m_ScrollRect.Get()) into = s->content.Get();
  // Without a scroll view or its content, the tile returns to its first parent.
  if (!into) into = home_.Get();
  if (!into) co_return;  // the list went away meanwhile
  transform()->SetParent(into, false);
  // Its place in the list as scene data wrote it (the detour through the root moved it).
  if (auto* rt = dynamic_cast<eng::RectTransform*>(transform()); rt && hasPlace_) {
    rt->SetAnchorMin(place_.anchorMin);
    rt->SetAnchorMax(place_.anchorMax);
    rt->SetPivot(place_.pivot);
    rt->SetAnchoredPosition(place_.anchoredPosition);
    rt->SetSizeDelta(place_.sizeDelta);
  }
  // The list may have shrunk meanwhile: a saved position of 5 among 4 children, this tile
  // included, becomes 3.
  transform()->SetSiblingIndex(std::min(SiblingIndex, into->childCount() - 1));
  // Scale is not part of the saved place, so it is set to 1 outright.
  transform()->SetLocalScale({1, 1, 1});
  placed_ = true;
}

REGISTER_COMPONENT(LevelsAdsHandler)
    .field("m_ScrollRect", &LevelsAdsHandler::m_ScrollRect)
    .field("m_ScrollViewAdd", &LevelsAdsHandler::m_ScrollViewAdd)
    .field("useVideo", &LevelsAdsHandler::useVideo)
    .op("AssignIndex", &LevelsAdsHandler::AssignIndex);
