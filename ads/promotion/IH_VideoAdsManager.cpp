/*
 * Runs the in-house ads start-up as a chain of coroutines. Start launches StartUp, which waits for
 * the ad configuration and then either has the placements fetch their catalogues or removes them.
 * After the placements, the video catalogue is downloaded and parsed, and its entries are appended
 * to Apps. Each entry is then downloaded and test-opened in turn, so only one video is in work at
 * a time per catalogue run. A position in Apps ties the steps together: it names the file and is
 * what preparedVideos stores.
 */
#include "ads/promotion/IH_VideoAdsManager.h"

#include <filesystem>

#include "ads/mediation/AddIds.h"
#include "ads/mediation/Adds.h"
#include "ads/mediation/AdsProvider.h"
#include "ads/promotion/CoroutineWithData.h"
#include "ads/promotion/IH_AdsManager.h"
#include "ads/promotion/Utils.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/TimeLimit.h"
#include "platform/net/Http.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"
#include "platform/data/Registry.h"

eng::Ref<IH_VideoAdsManager> IH_VideoAdsManager::instance;

void IH_VideoAdsManager::Awake() {
  // The first manager to wake keeps the slot. A later one leaves it alone, and OnDestroy clears it
  // only for its holder, so destroying a duplicate does not unset the live one.
  if (!instance) instance = this;
}

void IH_VideoAdsManager::OnDestroy() {
  if (instance.Get() == this) instance = nullptr;
}

void IH_VideoAdsManager::Start() { StartRoutine(StartUp()); }

eng::Routine IH_VideoAdsManager::StartUp() {
  state_ = "waiting";
  if (AddIds::JsonLink.empty()) co_await eng::WaitForSecondsRealtime(3);
  else co_await eng::WaitUntil([] { return AdsProvider::Is_JsonLoaded; });
  // Looked up after the wait, because a pointer taken before it could belong to a registry
  // destroyed meanwhile.
  IH_AdsManager* reg = IH_AdsManager::Instance();
  if (!Adds::InhouseOff()) {
    state_ = "placements fetching";
    if (reg)
      for (auto& c : reg->promoControllers)
        if (c) c->FetchInhouseData();
    if (fetchAfterStartUp && !DescriptorUrl.empty()) {
      // The pictures first: every placement's catalogue pass ends (or 30 s pass) before the
      // videos start competing for the network and the processor.
      const eng::TimeLimit limit = eng::TimeLimit::After(30);
      // The registry is looked up again at each poll for the same reason; if it is gone, or has no
      // placements, the wait ends at once.
      co_await eng::WaitUntil([limit] {
        IH_AdsManager* r = IH_AdsManager::Instance();
        if (!r || limit.Passed()) return true;
        for (auto& c : r->promoControllers)
          if (c && c->cataloguePasses() == 0) return false;
        return true;
      });
      FetchVideos();
    }
  } else {
    state_ = "in-house off";
    if (reg) reg->DestroyCrossPromo();
  }
}

void IH_VideoAdsManager::FetchVideos() { StartRoutine(DownloadJsonDescriptor()); }

eng::Routine IH_VideoAdsManager::DownloadJsonDescriptor() {
  // Counted down however the routine ends (returned or stopped); nothing when the manager is gone.
  struct Loading {
    // A Ref rather than a raw pointer, since the coroutine frame may be destroyed after the
    // manager. HandleResponse is awaited inside this scope, so loading_ stays raised until the
    // last video has been tried.
    eng::Ref<IH_VideoAdsManager> m;
    explicit Loading(IH_VideoAdsManager* p) : m(p) { ++p->loading_; }
    ~Loading() {
      if (IH_VideoAdsManager* p = m.Get()) --p->loading_;
    }
  } loading(this);
  std::string url = Utils::ResolveUrl(DescriptorUrl);
  if (url.empty()) {
    eng::Log::Error("CrossPromo: WWW error: no video catalogue address (" + DescriptorUrl + ")");
    co_return;
  }
  eng::HttpOptions opt;
  opt.maxBodyBytes = Utils::kMaxCatalogueBytes;
  auto req = eng::Http::Get(url, opt);
  co_await req;
  if (!req->succeeded()) {
    eng::Log::Error("CrossPromo: WWW error: " + req->error());
    co_return;
  }
  eng::Log::Info("CrossPromo: Descriptor downloaded");
  parsedjson = req->text();
  co_await HandleResponse(parsedjson);
}

// The text is taken by value: a reference parameter could dangle once the coroutine suspends.
eng::Routine IH_VideoAdsManager::HandleResponse(std::string responseJson) {
  CrossPromoDescriptor d;
  std::string err;
  if (!CrossPromoDescriptor::Parse(responseJson, d, err, "CrossPromo videos")) {
    eng::Log::Error("CrossPromo: the video catalogue is not JSON (" + err + ")");
    co_return;
  }
  descriptor = d;
  // New entries go behind those already in Apps. With 2 present and 3 in the catalogue, first is 2
  // and the videos get positions 2, 3 and 4.
  size_t first = Apps.size();
  for (const AppItem& item : d.Items) Apps.push_back(item);
  for (int i = 0; i < d.AppsCount; ++i) {
    int pos = static_cast<int>(first) + i;
    CoroutineWithData cd(this, [this, pos](CoroutineWithData::Produce p) { return DownloadVideo(pos, std::move(p)); });
    co_await eng::WaitUntil([&cd] { return cd.done(); });
    // A failed download costs only its own entry; the loop goes on with the next position.
    if (!cd.result()) eng::Log::Error("CrossPromo: Failded to load Video");
    else co_await PrepareVideo(pos);
  }
}

eng::Routine IH_VideoAdsManager::PrepareVideo(int index) {
  // One probe player serves all videos, so the listeners added below must come off again or they
  // would also fire for the next file.
  eng::VideoPlayer* p = probe_.Get();
  if (!p) {
    p = gameObject()->AddComponent<eng::VideoPlayer>();
    p->playOnAwake = false;
    p->muteAudio = true;
    probe_ = p;
  }
  // Shared with the listeners, so the value outlives whichever of them or this routine ends first.
  auto result = std::make_shared<int>(0);  // 1 prepared, -1 failed
  // Both listeners are in place before Prepare, so even an immediate outcome is caught.
  int ok = p->prepareCompleted.AddListener([result] { *result = 1; });
  int bad = p->errorReceived.AddListener([result] { *result = -1; });
  p->url = VideoPath(index);
  p->Stop();
  p->Prepare();
  // If the player is destroyed during the wait, ref turns empty, the wait ends with result 0 and
  // the video counts as not playable.
  eng::Ref<eng::VideoPlayer> ref(p);
  // Named first: GCC 12 destroys a lambda made inside co_await twice (docs/CONVENTIONS.md).
  auto settled = [result, ref] { return *result != 0 || !ref.Get(); };
  co_await eng::WaitUntil(settled);
  if (eng::VideoPlayer* q = ref.Get()) {
    q->prepareCompleted.RemoveListener(ok);
    q->errorReceived.RemoveListener(bad);
    q->Stop();
  }
  if (*result == 1) preparedVideos.push_back(index);
  else eng::Log::Error("CrossPromo: video " + std::to_string(index) + " (" + VideoPath(index) + ") cannot be played; it is left out");
}

std::string IH_VideoAdsManager::VideoPath(int index) {
  return eng::DataFolder::PathFor("tempVideo" + std::to_string(index) + ".mp4");
}

// Calls produce once on each path that returns, with true only when the file is complete.
eng::Routine IH_VideoAdsManager::DownloadVideo(int index, std::function<void(bool)> produce) {
  if (index < 0 || index >= static_cast<int>(Apps.size())) {
    produce(false);
    co_return;
  }
  eng::HttpOptions opt = eng::HttpOptions::ForDownload();
  opt.maxBodyBytes = Utils::kMaxVideoBytes;
  std::string path = VideoPath(index);
  auto req = eng::Http::Download(Utils::ResolveUrl(Apps[index].IconUrl), path, opt);
  co_await req;
  if (!req->succeeded()) {
    eng::Log::Error(req->error());
    produce(false);
    co_return;
  }
  // Only finished downloads are listed, so the clean-up at quit does not touch other files.
  downloadedFiles.push_back(path);
  produce(true);
}

void IH_VideoAdsManager::DeleteDownloadedFiles() {
  for (const std::string& p : downloadedFiles) {
    std::error_code ec;
    // The error_code form does not throw: a file already gone or locked does not keep the rest
    // from being removed.
    std::filesystem::remove(p, ec);
  }
}

void IH_VideoAdsManager::OnApplicationQuit() { DeleteDownloadedFiles(); }

REGISTER_COMPONENT(IH_VideoAdsManager)
    .field("DescriptorUrl", &IH_VideoAdsManager::DescriptorUrl)
    .field("fetchAfterStartUp", &IH_VideoAdsManager::fetchAfterStartUp)
    .field("Apps", &IH_VideoAdsManager::Apps)
    .op("FetchVideos", &IH_VideoAdsManager::FetchVideos);
