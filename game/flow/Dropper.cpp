/*
 * Runs one board slot from empty to occupied and back. Pointer events find the dragged card and
 * change the slot's sprite, and a drop leads to TakeCard, which hides the card, starts its
 * animation and sound and lists the slot in SpManager. That shared list lets one slot mute the
 * others for a solo. ResetToBack undoes all of this and returns the card to its start position.
 */
#include "game/flow/Dropper.h"
#include "platform/data/Registry.h"

#include <algorithm>

#include "game/flow/SpManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/timeline/Animator.h"
#include "platform/ui/Image.h"

void Dropper::Start() {
  if (!_img) _img = GetComponent<eng::Image>();
  if (!_audioSource) _audioSource = GetComponent<eng::AudioSource>();
  if (!currentAnimator) currentAnimator = GetComponent<eng::Animator>();
  if (eng::Animator* a = currentAnimator.Get()) a->SetController(defaultAnimator);
  if (eng::AudioSource* s = _audioSource.Get()) s->mute = currentAudioToggle;
}

void Dropper::ShowSprite(const std::shared_ptr<eng::Sprite>& s) {
  // A missing sprite leaves the current one showing instead of blanking the image.
  if (eng::Image* img = _img.Get(); img && s) img->SetSprite(s);
}

static Dragger* DraggedCard(eng::PointerEventData& e) {
  eng::GameObject* go = e.pointerDrag.Get();
  return go ? go->GetComponent<Dragger>() : nullptr;
}

void Dropper::OnPointerEnter(eng::PointerEventData& e) {
  // Reacts only while the slot is empty and the dragged object is a card.
  if (!dragger && DraggedCard(e)) ShowSprite(highlighter_Sprite);
}

void Dropper::OnPointerExit(eng::PointerEventData& e) {
  Dragger* card = DraggedCard(e);
  if (!dragger && card && card->CanDrag()) ShowSprite(default_Sprite);
}

void Dropper::OnDrop(eng::PointerEventData& e) {
  Dragger* card = DraggedCard(e);
  // A card that is already taken can't be dropped a second time.
  if (!card || !card->CanDrag()) return;
  TakeCard(card);
}

void Dropper::TakeCard(Dragger* card) {
  if (dragger || !card) return;
  if (eng::GameObject* p = settingPanel.Get()) p->SetActive(true);
  // Locking the card keeps Dragger from moving it, including at the end of the drag that brought
  // it here.
  card->SetCanDrag(false);
  // From here the slot counts as occupied: further cards are refused and hover highlights are
  // ignored until ResetToBack clears this.
  dragger = card;
  card->gameObject()->SetActive(false);
  const CharacterData* ch = card->characterData.get();
  // A card without character data still occupies the slot, but with no animation and no sound.
  if (eng::Animator* a = currentAnimator.Get()) a->SetController(ch ? ch->_animator : nullptr);
  if (eng::AudioSource* s = _audioSource.Get()) {
    s->clip = ch ? ch->audioClip : nullptr;
    s->loop = true;
    if (s->clip) s->Play();
  }
  if (SpManager* sp = SpManager::Instance()) {
    auto& list = sp->draggers;
    // The search keeps a slot from being listed twice.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  } else {
    eng::Log::Error("Dropper: no SpManager on the board");
  }
  if (canEndLevel) eng::Log::Info("Do what do want to do");
}

bool Dropper::muted() const {
  const eng::AudioSource* s = _audioSource.Get();
  return s && s->mute;
}

void Dropper::AudioMuteStatus(bool status) {
  if (eng::AudioSource* s = _audioSource.Get()) s->mute = status;
  // Speed 0 freezes the animation on its current frame, so a muted character also stands still and
  // resumes from there.
  if (eng::Animator* a = currentAnimator.Get()) a->speed = status ? 0.f : 1.f;
  if (eng::Image* img = _img.Get()) img->SetColor(status ? mutedColor : defaultColor);
}

void Dropper::PauseOneAudio() { AudioMuteStatus(true); }

// Called on a muted slot, this only unmutes that slot and leaves the others as they are. Called on
// a sounding slot, it mutes the rest. With A, B and C sounding, a call on B mutes A and C; a call
// on A then brings A back beside B, while C stays muted.
void Dropper::PauseAllAudioExceptOne() {
  if (muted()) {
    AudioMuteStatus(false);
    return;
  }
  SpManager* sp = SpManager::Instance();
  if (!sp) return;
  // Slots are compared by audio source, so this slot gets false and stays audible.
  for (const eng::Ref<Dropper>& r : sp->draggers)
    if (Dropper* d = r.Get()) d->AudioMuteStatus(d->_audioSource.Get() != _audioSource.Get());
}

void Dropper::ResetToBack() {
  ShowSprite(default_Sprite);
  if (Dragger* card = dragger.Get()) {
    // The card is shown again and unlocked before `dragger` is cleared below, since that reference
    // is the slot's only link to it.
    card->gameObject()->SetActive(true);
    card->ResetDragger();
  }
  AudioMuteStatus(true);
  if (SpManager* sp = SpManager::Instance()) {
    auto& list = sp->draggers;
    // Once off the list, the slot is no longer touched by another slot's solo.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  if (eng::GameObject* p = settingPanel.Get()) p->SetActive(false);
  if (eng::Animator* a = currentAnimator.Get()) a->SetController(defaultAnimator);
  // Leaves the emptied slot unmuted, in its default colour and at animation speed 1, so the
  // default animation runs.
  AudioMuteStatus(false);
  dragger = nullptr;
  if (eng::AudioSource* s = _audioSource.Get()) {
    s->Stop();
    s->clip = nullptr;
  }
}

REGISTER_COMPONENT(Dropper)
    .field("canEndLevel", &Dropper::canEndLevel)
    .field("_img", &Dropper::_img)
    .field("_audioSource", &Dropper::_audioSource)
    .field("defaultAnimator", &Dropper::defaultAnimator)
    .field("currentAnimator", &Dropper::currentAnimator)
    .field("default_Sprite", &Dropper::default_Sprite)
    .field("highlighter_Sprite", &Dropper::highlighter_Sprite)
    .field("settingPanel", &Dropper::settingPanel)
    .field("defaultColor", &Dropper::defaultColor)
    .field("mutedColor", &Dropper::mutedColor)
    .field("currentAudioToggle", &Dropper::currentAudioToggle)
    .op("AudioMuteStatus", &Dropper::AudioMuteStatus)
    .op("PauseOneAudio", &Dropper::PauseOneAudio)
    .op("PauseAllAudioExceptOne", &Dropper::PauseAllAudioExceptOne)
    .op("ResetToBack", &Dropper::ResetToBack);
