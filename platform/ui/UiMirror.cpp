/*
 * Pairs objects of two trees by name once, in Start, then copies active state and text across
 * those pairs in LateUpdate. Children added or renamed afterwards are not paired.
 */
#include "platform/ui/UiMirror.h"

#include "platform/data/Registry.h"

#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace eng {

// Walks both trees together, depth first. The first namesake wins, so two siblings of one name in
// the copy both follow the same original. A child without a namesake is skipped with its whole
// subtree.
void UiMirror::Match(Transform* mine, Transform* theirs) {
  for (int i = 0; i < mine->childCount(); ++i) {
    Transform* c = mine->GetChild(i);
    Transform* o = nullptr;
    for (int k = 0; k < theirs->childCount() && !o; ++k)
      if (theirs->GetChild(k)->gameObject()->name == c->gameObject()->name) o = theirs->GetChild(k);
    if (!o) continue;  // the copy's own decoration
    Pair p;
    p.mine = c->gameObject();
    p.theirs = o->gameObject();
    p.myText = c->gameObject()->GetComponent<Text>();
    p.theirText = o->gameObject()->GetComponent<Text>();
    pairs_.push_back(p);
    Match(c, o);
  }
}

void UiMirror::Start() {
  pairs_.clear();
  matched_ = true;
  GameObject* src = source.Get();
  if (!src) {
    Log::Error("UiMirror on \"" + gameObject()->name + "\": no source to mirror");
    return;
  }
  Match(transform(), src->transform());
  // Syncs at once, so the copy does not keep its own authored text until the next LateUpdate.
  LateUpdate();
}

void UiMirror::LateUpdate() {
  if (!matched_) return;
  for (Pair& p : pairs_) {
    GameObject* mine = p.mine.Get();
    GameObject* theirs = p.theirs.Get();
    if (!mine || !theirs) continue;  // one side destroyed: nothing to copy
    // The original's own state, not its panel's: the list may be closed while the copy shows.
    if (mine->activeSelf() != theirs->activeSelf()) mine->SetActive(theirs->activeSelf());
    Text* a = p.myText.Get();
    Text* b = p.theirText.Get();
    if (a && b && a->text() != b->text()) a->SetText(b->text());
  }
}

REGISTER_COMPONENT(UiMirror).field("source", &UiMirror::source);

}  // namespace eng
