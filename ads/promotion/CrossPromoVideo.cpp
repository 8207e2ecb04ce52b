// The video side of an in-house placement: a prepared promotional video of the video catalogue
// plays on the placement's video surface (child 0 of PromoImage, whose player scene data sets).
#include <memory>

#include "ads/promotion/CrossPromoController.h"
#include "ads/promotion/IH_VideoAdsManager.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/RawImage.h"

// Child 0 is a fixed convention shared with ShowRoutine, which hides that child for pictures;
// reordering PromoImage's children breaks both.
eng::GameObject* CrossPromoController::VideoSurface() const {
  if (!PromoImage || PromoImage->transform()->childCount() == 0) return nullptr;
  return PromoImage->transform()->GetChild(0)->gameObject();
}

// The early returns come before any change to the display and leave out->shown false, which ends
// the show in ShowRoutine.
void CrossPromoController::ShowVideo(VideoShow* out) {
  IH_VideoAdsManager* v = IH_VideoAdsManager::Instance();
  if (!v || SelectedIndex < 0 || SelectedIndex >= static_cast<int>(v->preparedVideos.size())) return;
  // Two steps of indexing: with preparedVideos holding 0 and 2, SelectedIndex 1 gives pos 2, which
  // names both the entry and the file.
  const int pos = v->preparedVideos[SelectedIndex];
  if (pos < 0 || pos >= static_cast<int>(v->Apps.size())) return;
  eng::GameObject* surface = VideoSurface();
  eng::VideoPlayer* player = surface ? surface->GetComponent<eng::VideoPlayer>() : nullptr;
  if (!player) return;
  const std::string file = IH_VideoAdsManager::VideoPath(pos);
  if (!IsFileReadable(file)) return;
  out->entry = v->Apps[pos];
  m_VideoPlayer = player;
  player->Stop();  // a new prepare, so the prepared call comes again for the same file
  surface->SetActive(true);
  eng::RawImage* raw = surface->GetComponent<eng::RawImage>();
  if (inHouse == InHouse::LevelAd) {
    // Created on the first video and reused by later ones, until OnDestroy releases it.
    if (!renderTexture) {
      renderTexture = std::make_shared<eng::RenderTexture>(512, 512, 0);
      renderTexture->Create();
    }
    player->targetTexture = renderTexture;
    if (raw) raw->SetTexture(renderTexture);
  }
  // The previous video's last picture is not shown again: the display comes on with the first
  // picture of this one.
  if (raw) raw->SetEnabled(false);
  player->url = file;
  if (PromoWindow) PromoWindow->SetActive(true);
  // Removed before adding, or repeated shows on one player would leave several listeners reacting
  // to a single event.
  player->prepareCompleted.RemoveListener(videoPreparedListener_);
  player->errorReceived.RemoveListener(videoErrorListener_);
  eng::Ref<CrossPromoController> self(this);
  eng::Ref<eng::VideoPlayer> ref(player);
  // The call comes later, when the controller or player may be gone or replaced, so both are
  // looked up and compared first. The refresh then waits for the clip's length: 300 frames at 30
  // per second give 10 s. A rate of 0 would divide by zero and schedules nothing.
  videoPreparedListener_ = player->prepareCompleted.AddListener([self, ref] {
    CrossPromoController* c = self.Get();
    eng::VideoPlayer* p = ref.Get();
    if (!c || !p || p != c->m_VideoPlayer.Get()) return;
    if (p->frameRate() > 0) c->ResetAd(static_cast<float>(p->frameCount() / p->frameRate()));
    p->Play();
  });
  // The Id is copied because out points at a local of ShowRoutine, which may have ended by then.
  videoErrorListener_ = player->errorReceived.AddListener([self, ref, id = out->entry.Id] {
    CrossPromoController* c = self.Get();
    eng::VideoPlayer* p = ref.Get();
    if (!c || !p || p != c->m_VideoPlayer.Get()) return;
    eng::Log::Error("CrossPromo: the video of " + id + " cannot be played; " + InHouseName(c->inHouse) +
                    " shows nothing");
    c->HideInhouseAd();
    if (eng::GameObject* s = c->VideoSurface()) s->SetActive(false);
  });
  // Comes after both listeners are attached, so neither result can be missed.
  player->Prepare();
  if (inHouse == InHouse::LevelAd || inHouse == InHouse::Icon) {
    if (PromoImage && PromoImage->transform()->parent())
      for (auto& c : PromoImage->transform()->parent()->gameObject()->components())
        if (std::string(c->TypeName()) == "TweenAnimation") c->SetEnabled(false);
  }
  out->shown = true;
}

void CrossPromoController::StopVideo() {
  // A clip that is prepared but not yet playing is stopped as well.
  if (eng::VideoPlayer* p = m_VideoPlayer.Get())
    if (p->isPlaying() || p->isPrepared()) p->Stop();
}

void CrossPromoController::OnDestroy() {
  if (renderTexture) {
    renderTexture->Release();
    renderTexture.reset();
  }
}
