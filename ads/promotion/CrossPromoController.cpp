/*
 * Runs one placement from catalogue to screen: a descriptor is downloaded, or read from a kept
 * copy, its entries are filtered into Apps, and a show picks one of them or a prepared video. Work
 * is split over routines that meet in shared members: HandleResponse fills descriptor and Apps,
 * ChooseIndex sets SelectedIndex, and ShowRoutine turns that index into a picture, texts, button
 * action and open window. ResetAd then schedules another ShowAd for the placements that rotate.
 * Apps must be filled before an image show can succeed, so ShowAdOnStart fires after the catalogue
 * has been handled. HideInhouseAd ends the rotation and closes the window.
 */
#include "ads/promotion/CrossPromoController.h"

#include <fstream>

#include "ads/mediation/Adds.h"
#include "ads/mediation/AddsCalling.h"
#include "ads/mediation/AdsManager.h"
#include "ads/mediation/AppLovinAdsManager.h"
#include "ads/mediation/DeviceTypeChecker.h"
#include "ads/promotion/CoroutineWithData.h"
#include "ads/promotion/IH_AdsManager.h"
#include "ads/promotion/IH_VideoAdsManager.h"
#include "ads/promotion/Utils.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/AssetDatabase.h"
#include <filesystem>
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/device/OpenLink.h"
#include "platform/net/Http.h"
#include "platform/net/Url.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/data/Registry.h"

std::string CrossPromoController::storePage = "https://play.google.com/store/apps/details";
std::string CrossPromoController::productName = "Vostrel";
std::function<bool(const std::string&)> CrossPromoController::installedTest;

// LogOn silences errors sent through here as well, so failures that must show up regardless call
// eng::Log::Error directly, as HandleResponse does for a catalogue that cannot be parsed.
void CrossPromoController::Log(const std::string& line, bool error) const {
  if (!LogOn) return;
  if (error) eng::Log::Error(line);
  else eng::Log::Info(line);
}

// [SECTION] catalogue

void CrossPromoController::FetchInhouseData() { StartRoutine(DownloadJsonDescriptor()); }

eng::Routine CrossPromoController::DownloadJsonDescriptor() {
  // Counting in a destructor covers each way out, the early co_returns included. Because
  // HandleResponse is awaited below, a successful pass is counted after its images have been
  // handled, not when the text arrives.
  struct Pass {
    int& n;
    ~Pass() { ++n; }
  } pass{passes_};
  std::string url = Utils::ResolveUrl(DescriptorUrl);
  if (url.empty()) {
    Log("CrossPromo: WWW error: no catalogue address (" + DescriptorUrl + ")", true);
    co_return;
  }
  eng::HttpOptions opt;
  opt.maxBodyBytes = Utils::kMaxCatalogueBytes;
  auto req = eng::Http::Get(url, opt);
  co_await req;
  if (!req->succeeded()) {
    Log("CrossPromo: WWW error: " + req->error(), true);
    co_return;
  }
  Log("CrossPromo: Descriptor downloaded");
  parsedjson = req->text();
  co_await HandleResponse(parsedjson);
}

// Turns the parser's false into an exception, so a failed parse leaves the previous descriptor in
// place. Valid JSON without an app list does not throw: it gives a descriptor with AppsCount 0.
CrossPromoDescriptor CrossPromoController::ParseResponse(const std::string& json) {
  CrossPromoDescriptor d;
  std::string err;
  if (!CrossPromoDescriptor::Parse(json, d, err)) throw std::runtime_error(err);
  return d;
}

// The text is taken by value because the routine suspends while images load, and a reference could
// outlive the caller's string.
eng::Routine CrossPromoController::HandleResponse(std::string responseJson) {
  try {
    descriptor = ParseResponse(responseJson);
  } catch (const std::exception& e) {
    // Not JSON: nothing cached, nothing listed, nothing shown.
    eng::Log::Error(std::string("CrossPromo: the catalogue is not JSON (") + e.what() + ")");
    co_return;
  }
  // The copy serves HandleResponseFromOldFile on a later start. It is written before the count is
  // looked at, so an empty catalogue is kept too, and a failed write is logged while this pass
  // goes on from memory.
  if (inHouse == InHouse::LevelAd || inHouse == InHouse::Icon) {
    auto st = eng::AtomicFile::WriteAll(Utils::GetSettingsFilePath(inHouse), responseJson);
    if (!st) eng::Log::Error("CrossPromo: the catalogue copy could not be kept: " + st.error());
  }
  if (descriptor->AppsCount <= 0) {
    co_await eng::NextFrame();
    co_return;
  }
  // Images load one after another and a failure drops just its own entry. With three entries where
  // the second fails, Apps receives entries 0 and 2, so a position in Apps is not a position in
  // descriptor->Items.
  for (int i = 0; i < descriptor->AppsCount; ++i) {
    CoroutineWithData cd(this, [this, i](CoroutineWithData::Produce p) { return downloadImage(i, std::move(p)); });
    // cd lives in this routine's frame, which stays alive while suspended, so the polling lambda
    // may hold it by reference.
    co_await eng::WaitUntil([&cd] { return cd.done(); });
    if (cd.result()) {
      const AppItem& item = descriptor->Items[i];
      if (!isAppInstalled(item.Id)) Apps.push_back(item);
    } else {
      Log("CrossPromo: Failded to load image", true);
    }
  }
  // Waits for the whole loop, so the first draw is made over the complete list.
  if (ShowAdOnStart) ShowAd();
}

// Each path calls produce once, with true only after the file is on disk; HandleResponse decides
// from that value whether the entry is listed.
eng::Routine CrossPromoController::downloadImage(int index, std::function<void(bool)> produce) {
  if (!descriptor || index < 0 || index >= static_cast<int>(descriptor->Items.size())) {
    produce(false);
    co_return;
  }
  // Copied, since another pass may replace descriptor while the request is awaited.
  AppItem item = descriptor->Items[index];
  std::string url = Utils::ResolveUrl(item.IconUrl);
  eng::HttpOptions opt;
  opt.maxBodyBytes = Utils::kMaxImageBytes;
  auto req = eng::Http::Get(url, opt);
  co_await req;
  if (!req->succeeded()) {
    Log("CrossPromo: WWW error: " + req->error(), true);
    produce(false);
    co_return;
  }
  // A body that is not a picture would show a broken placement: refused like a failed request.
  eng::Texture probe;
  // Decoding is a test only; the file receives the body as it was received, not a re-encoded
  // picture.
  std::vector<uint8_t> bytes(req->data().begin(), req->data().end());
  if (!probe.LoadImage(bytes)) {
    Log("CrossPromo: WWW error: the image of " + item.Id + " is not a PNG or JPEG picture", true);
    produce(false);
    co_return;
  }
  // An empty path becomes an error Status, so a missing file name and a failed write share the
  // branch below.
  std::string path = Utils::GetImagePath(inHouse, item.Id);
  auto st = path.empty() ? eng::Status(eng::Unexpected{"no file name"}) : eng::AtomicFile::WriteAll(path, req->text());
  if (!st) {
    Log("CrossPromo: the image of " + item.Id + " could not be written: " + st.error(), true);
    produce(false);
    co_return;
  }
  // Recorded after the write has succeeded; DeleteDownloadedFiles works from this list at quit.
  downloadedFiles.push_back(path);
  produce(true);
}

// Doubt counts as not installed: with no test set, or with one that throws, the entry stays
// eligible for showing.
bool CrossPromoController::isAppInstalled(const std::string& bundleID) {
  Log(" ********LaunchOtherApp " + bundleID);
  if (!installedTest) return false;
  try {
    return installedTest(bundleID);
  } catch (const std::exception& e) {
    Log(std::string("exception") + e.what());
    return false;
  }
}

// Starts from the kept catalogue and falls back to a download when the copy is absent, unreadable
// or not JSON. A copy that parses but lists nothing ends here without a download. This path does
// not raise passes_ unless it falls back.
eng::Routine CrossPromoController::HandleResponseFromOldFile() {
  if (!Utils::ConfigFileExists(inHouse)) {
    StartRoutine(DownloadJsonDescriptor());
    co_return;
  }
  auto text = eng::AtomicFile::ReadAll(Utils::GetSettingsFilePath(inHouse), Utils::kMaxCatalogueBytes);
  // Parsed into a local first, so a damaged copy leaves descriptor untouched.
  CrossPromoDescriptor d;
  std::string err;
  if (!text || !CrossPromoDescriptor::Parse(text.value(), d, err)) {
    eng::Log::Error("CrossPromo: the kept catalogue of " + std::string(InHouseName(inHouse)) +
                    " is unreadable; it is downloaded again");
    StartRoutine(DownloadJsonDescriptor());
    co_return;
  }
  descriptor = d;
  if (d.AppsCount > 0) {
    // Installation is tested again on each load, because it may have changed since the catalogue
    // was saved.
    for (const AppItem& item : d.Items)
      if (!isAppInstalled(item.Id)) Apps.push_back(item);
    if (ShowAdOnStart) ShowAd();
  }
  co_await eng::NextFrame();
}

void CrossPromoController::DeleteDownloadedFiles() {
  for (const std::string& p : downloadedFiles) {
    // The error_code overload reports a failed removal without throwing, so one stubborn file does
    // not stop the rest from being removed.
    std::error_code ec;
    std::filesystem::remove(p, ec);
  }
}

void CrossPromoController::OnApplicationQuit() { DeleteDownloadedFiles(); }

// [SECTION] display

void CrossPromoController::Start() {
  if (PromoWindow) PromoWindow->SetActive(false);
  if (ShowAdOnStart && Inhouse_Diabled()) {
    eng::GameObject::Destroy(gameObject());
    return;
  }
  if (UseOldFile) StartRoutine(HandleResponseFromOldFile());
}

void CrossPromoController::OnDisable() { StopVideo(); }

bool CrossPromoController::Inhouse_Diabled() { return AddsCalling::InhouseDisabled(); }

// Decides which list the index is drawn from; false sends ShowRoutine down the image path. The two
// banner kinds are refused before the video manager is consulted.
bool CrossPromoController::CanShowVideoAd() {
  if (Adds::InhouseOff()) return false;
  if (inHouse == InHouse::TopBanner || inHouse == InHouse::SmartBanner) return false;
  IH_VideoAdsManager* v = IH_VideoAdsManager::Instance();
  // Files that opened and decoded count, not every download: a damaged file is never offered.
  if (!v || v->Apps.empty() || v->preparedVideos.empty()) return false;
  if (inHouse == InHouse::LevelAd && !levelUseVideo) return false;
  // A placement whose scene data gives its surface no player shows images.
  eng::GameObject* surface = VideoSurface();
  return surface && surface->GetComponent<eng::VideoPlayer>();
}

// A show still choosing its entry is stopped first, so two routines do not write SelectedIndex at
// once.
void CrossPromoController::ShowAd() {
  if (ShowingAdCorotine) StopRoutine(ShowingAdCorotine);
  ShowingAdCorotine = StartRoutine(ShowRoutine());
}

// LevelAd takes the index set for its tile. Other placements redraw until the index differs from
// the last one: with n = 3 and LastIndex = 1, a draw of 1 is repeated a frame later and a draw of
// 2 is kept. The n > 1 test prevents an endless loop when there is a single entry. Initially
// LastIndex is -1 and SelectedIndex 0, so the first show takes entry 0 without a draw.
eng::Routine CrossPromoController::ChooseIndex(int n) {
  if (inHouse == InHouse::LevelAd) {
    SelectedIndex = levelIndex;
    co_return;
  }
  while (SelectedIndex == LastIndex && n > 1) {
    SelectedIndex = eng::Random::Range(0, n);
    co_await eng::NextFrame();
  }
}

eng::Routine CrossPromoController::ShowRoutine() {
  if (Adds::AdsOff() || Inhouse_Diabled()) co_return;
  IH_AdsManager* reg = IH_AdsManager::Instance();
  // The native panel gives way to the full-screen placements and to the mediation's own native
  // banner. These returns come before ResetAd and schedule no refresh.
  if (inHouse == InHouse::Native && reg) {
    if (reg->InHouseAd && reg->InHouseAd->IsShowing) co_return;
    if (reg->Big && reg->Big->IsShowing) co_return;
  }
  if (inHouse == InHouse::Native)
    if (auto* max = AppLovinAdsManager::Instance(); max && max->IsNativeBannerShowing) co_return;
  // Settled before the draw, because SelectedIndex means a position in preparedVideos on one path
  // and in Apps on the other.
  const bool video = CanShowVideoAd();
  AppItem entry;
  if (video) {
    // Drawn among the videos that opened and decoded, so the index always names a playable file
    // (drawing among all downloads could land on a failed one and show nothing).
    IH_VideoAdsManager* v = IH_VideoAdsManager::Instance();
    if (!v) co_return;
    co_await ChooseIndex(static_cast<int>(v->preparedVideos.size()));
    LastIndex = SelectedIndex;
    VideoShow vs;
    ShowVideo(&vs);
    if (!vs.shown) co_return;
    entry = vs.entry;
  } else {
  if (Apps.empty()) co_return;
  co_await ChooseIndex(static_cast<int>(Apps.size()));
  LastIndex = SelectedIndex;
  ResetAd(RefreshTime);
  // An index that fits no entry, or an image that cannot be read, shows nothing (the refresh
  // scheduled above tries again).
  if (SelectedIndex < 0 || SelectedIndex >= static_cast<int>(Apps.size())) co_return;
  // Child 0 is the video surface that ShowVideo activates; it is hidden here so an earlier video
  // does not cover the picture.
  if (GAString != "Banner" && PromoImage && PromoImage->transform()->childCount() > 0)
    PromoImage->transform()->GetChild(0)->gameObject()->SetActive(false);
  entry = Apps[SelectedIndex];
  auto sprite = Utils::GetPromoSprite(inHouse, entry.Id);
  if (!sprite) {
    eng::Log::Error("CrossPromo: the image of " + entry.Id + " is missing or unreadable; " +
                    InHouseName(inHouse) + " shows nothing");
    co_return;
  }
  if (PromoImage) PromoImage->sprite = sprite;
  // ShowVideo switches the same animation off, so it has to be switched on again for a picture.
  if (inHouse == InHouse::LevelAd || inHouse == InHouse::Icon) {
    // The parent's animation: a tween animation in our scene data.
    if (PromoImage && PromoImage->transform()->parent())
      for (auto& c : PromoImage->transform()->parent()->gameObject()->components())
        if (std::string(c->TypeName()) == "TweenAnimation") c->SetEnabled(true);
  }
  }

  // Finishing.
  btnACtion = getBtnAction(entry.Id);
  if (PlayBtn) {
    // Listeners would otherwise pile up with each show, and one click would open the pages of
    // earlier entries too. Analytics is added before the action, ahead of the link being opened.
    PlayBtn->onClick.RemoveAllListeners();
    PlayBtn->onClick.AddListener([this] { InhouseAnalytics(); });
    // Copied into the listener, so the button keeps this entry's action even if btnACtion is
    // reassigned.
    auto act = btnACtion;
    PlayBtn->onClick.AddListener([act] { if (act) act(); });
  }
  auto iconFromIconSlot = [&]() -> std::shared_ptr<eng::Sprite> {
    if (!reg || !reg->Icon) return nullptr;
    const auto& files = reg->Icon->downloadedFiles;
    if (SelectedIndex < 0 || SelectedIndex >= static_cast<int>(files.size())) return nullptr;
    return Utils::SpriteFromTex2d(Utils::LoadPNG(files[SelectedIndex]));
  };
  auto nativeUp = [&] { return (reg && reg->Native && reg->Native->IsShowing) ||
                               (AddsCalling::Instance() && AddsCalling::Instance()->CanShowNativeAd); };
  if (inHouse == InHouse::AppOpen) {
    std::string name = productName;
    // Cuts long names to 16 bytes plus three dots: a 20-byte name becomes 19 bytes, while one of
    // exactly 16 is left whole.
    if (name.size() > 16) name = name.substr(0, 16) + "...";
    if (AppName) AppName->SetText(name);
    if (AppOpenAppName) AppOpenAppName->SetText(entry.AppTitle);
    if (AppIcon) AppIcon->sprite = GetAppIcon();
    if (AppOpenAppIcon) {
      auto s = iconFromIconSlot();
      AppOpenAppIcon->sprite = s;
    }
    if (PromoImage)
      if (auto* fit = PromoImage->GetComponent<eng::AspectRatioFitter>())
        fit->aspectRatio = DeviceTypeChecker::GetDeviceType() == ENUM_Device_Type::Tablet ? 1.0f : 1.8f;
    // The native banner is taken down while this panel is up; HideInhouseAd asks for it again when
    // the panel closes.
    if (nativeUp()) AddsCalling::HideNativeBanner();
  }
  if (inHouse == InHouse::InhouseAd) {
    if (AppOpenAppName) AppOpenAppName->SetText(entry.AppTitle);
    if (AppOpenAppIcon) AppOpenAppIcon->sprite = iconFromIconSlot();
    // Restarting matters when the ad is shown again mid-count: two countdowns would write the same
    // ring and number.
    if (counter_) StopRoutine(counter_);
    counter_ = StartRoutine(CloseCounter());
    if (AppOpenAppName) {
      // Hidden for an image; shown again for a video (once hidden it would never come back).
      eng::Transform* p = AppOpenAppName->transform()->parent();
      if (p && p->parent()) p->parent()->gameObject()->SetActive(video);
    }
    if (nativeUp()) AddsCalling::HideNativeBanner();
  }
  // Kept apart from SelectedIndex, which the next ChooseIndex may change while this entry is still
  // on screen.
  shownIndex_ = SelectedIndex;
  if (PromoWindow) PromoWindow->SetActive(true);
  IsShowing = true;
}

// Keeps at most one refresh pending by replacing the old wait. InhouseAd and LevelAd do not
// rotate, so they stay on their entry until something else calls ShowAd.
void CrossPromoController::ResetAd(float t) {
  if (inHouse == InHouse::InhouseAd || inHouse == InHouse::LevelAd) return;
  if (Coroutine) StopRoutine(Coroutine);
  Coroutine = StartRoutine(RefreshAfter(t));
}

eng::Routine CrossPromoController::RefreshAfter(float t) {
  co_await eng::WaitForSecondsRealtime(t);
  // Cleared before ShowAd, because the new show reaches ResetAd, which would otherwise stop the
  // very routine that is running here.
  Coroutine = {};
  ShowAd();
}

namespace {
// Gives null for a missing button or too few children, which lets CloseCounter run on a button
// that lacks some of its parts.
eng::GameObject* ChildObject(eng::Button* b, int i) {
  if (!b || b->transform()->childCount() <= i) return nullptr;
  return b->transform()->GetChild(i)->gameObject();
}
}  // namespace

// Expects the button's children in a fixed order: ring, cancel mark, timer. The button stays
// unclickable for about 7.5 s: 1 s holding at 5, 5 s of counting, 1 s at 0 and 0.5 s after the
// cancel mark appears.
eng::Routine CrossPromoController::CloseCounter() {
  eng::Button* ok = OkBtn.Get();
  if (!ok) co_return;
  eng::GameObject* ring = ChildObject(ok, 0);
  eng::GameObject* cancel = ChildObject(ok, 1);
  eng::GameObject* timer = ChildObject(ok, 2);
  eng::Image* ringImg = ring ? ring->GetComponent<eng::Image>() : nullptr;
  eng::Text* timerText = timer ? timer->GetComponent<eng::Text>() : nullptr;
  ok->SetInteractable(false);
  if (ringImg) ringImg->fillAmount = 0;
  if (ring) ring->SetActive(true);
  if (cancel) cancel->SetActive(false);
  if (timerText) timerText->SetText("5");
  if (timer) timer->SetActive(true);
  co_await eng::WaitForSecondsRealtime(1);
  // The ring fills linearly over 5 s of real time while the number counts down.
  double start = eng::Time::realtimeD;
  if (timerText) timerText->SetText("5");
  for (int n = 4; n >= 0; --n) {
    // Each deadline is measured from start, so late frames do not add up. With start = 100, the 4
    // appears at 101 and the 0 at 105; at 102.5 the ring is half full.
    double until = start + (5 - n);
    while (eng::Time::realtimeD < until) {
      if (ringImg) ringImg->fillAmount = static_cast<float>(std::min(1.0, (eng::Time::realtimeD - start) / 5.0));
      co_await eng::NextFrame();
    }
    if (timerText) timerText->SetText(std::to_string(n));
  }
  co_await eng::WaitForSecondsRealtime(1);
  if (ringImg) ringImg->fillAmount = 1;
  if (cancel) cancel->SetActive(true);
  if (timer) timer->SetActive(false);
  if (ring) ring->SetActive(false);
  co_await eng::WaitForSecondsRealtime(0.5f);
  if (OkBtn) OkBtn->SetInteractable(true);
  counter_ = {};
  if (btnACtion) btnACtion();
}

std::string CrossPromoController::countdownText() const {
  eng::GameObject* timer = ChildObject(OkBtn.Get(), 2);
  if (!counter_ || !timer || !timer->activeSelf()) return "";
  auto* t = timer->GetComponent<eng::Text>();
  return t ? t->text() : "";
}

// Video or image is judged by whether the player is running at the moment of the click.
void CrossPromoController::InhouseAnalytics() {
  const bool video = m_VideoPlayer && m_VideoPlayer->isPlaying();
  AdsManager::Analytics(std::string(video ? "Video " : "Image ") + InHouseName(inHouse) + " Inhouse Clicked");
}

// The finished address is held by value, so the returned action does not depend on the controller
// or the entry.
std::function<void()> CrossPromoController::getBtnAction(const std::string& id) {
  std::string url = eng::Url::WithQuery(storePage, {{"id", id}});
  return [url] { eng::OpenLink::Open(url); };
}

bool CrossPromoController::IsFileReadable(const std::string& filePath) {
  try {
    std::ifstream in(filePath, std::ios::binary);
    // Opening an empty file succeeds, so a first byte is peeked at to rule out a file without
    // content.
    bool ok = in.good() && in.peek() != std::char_traits<char>::eof();
    return ok;
  } catch (...) {
    return false;
  }
}

// The pending refresh is stopped first, as it would otherwise reopen the window a few seconds
// later.
void CrossPromoController::HideInhouseAd() {
  if (Coroutine) StopRoutine(Coroutine);
  Coroutine = {};
  if (PromoWindow) PromoWindow->SetActive(false);
  IsShowing = false;
  StopVideo();
  if (inHouse == InHouse::InhouseAd || inHouse == InHouse::AppOpen) {
    if (AddsCalling::Instance() && AddsCalling::Instance()->CanShowNativeAd) AddsCalling::Instance()->ShowNativeAd();
  }
}

void CrossPromoController::ShowBanner() {
  if (AddsCalling::Instance()) AddsCalling::Instance()->ShowBanner();
}

void CrossPromoController::HideNativeBanner() {
  if (m_Coroutine) StopRoutine(m_Coroutine);
  m_Coroutine = StartRoutine(AddsCalling::RunFunctionForDuration([] { AddsCalling::HideNativeBanner(); }, 2.0f, 0.25f));
}

std::shared_ptr<eng::Sprite> CrossPromoController::GetAppIcon() {
  std::string err;
  auto a = eng::AssetDatabase::Main().Load("icon", typeid(eng::Sprite), &err);
  auto s = std::dynamic_pointer_cast<eng::Sprite>(a);
  if (!s) {
    eng::Log::Error("Icon not found at path: icon");
    return nullptr;
  }
  // A new sprite over the same texture, keeping its rectangle and scale but with the pivot at the
  // centre.
  return eng::Sprite::Create(s->textureShared(), s->rect, {0.5f, 0.5f}, s->pixelsPerUnit);
}

// The pointer leads into Apps, so use it at once: an entry added later can move the vector's
// storage.
const AppItem* CrossPromoController::shownEntry() const {
  if (!IsShowing || shownIndex_ < 0 || shownIndex_ >= static_cast<int>(Apps.size())) return nullptr;
  return &Apps[shownIndex_];
}

void CrossPromoController::ClickCallToAction() {
  if (PlayBtn) PlayBtn->Press();
}

REGISTER_COMPONENT(CrossPromoController)
    .field("DescriptorUrl", &CrossPromoController::DescriptorUrl)
    .field("LogOn", &CrossPromoController::LogOn)
    .field("UseOldFile", &CrossPromoController::UseOldFile)
    .field("ShowAdOnStart", &CrossPromoController::ShowAdOnStart)
    .field("inHouse", &CrossPromoController::inHouse)
    .field("Apps", &CrossPromoController::Apps)
    .field("PromoWindow", &CrossPromoController::PromoWindow)
    .field("PlayBtn", &CrossPromoController::PlayBtn)
    .field("OkBtn", &CrossPromoController::OkBtn)
    .field("PromoImage", &CrossPromoController::PromoImage)
    .field("GAString", &CrossPromoController::GAString)
    .field("AppName", &CrossPromoController::AppName)
    .field("AppIcon", &CrossPromoController::AppIcon)
    .field("AppOpenAppName", &CrossPromoController::AppOpenAppName)
    .field("AppOpenAppIcon", &CrossPromoController::AppOpenAppIcon)
    .field("RefreshTime", &CrossPromoController::RefreshTime)
    .op("ShowAd", &CrossPromoController::ShowAd)
    .op("HideInhouseAd", &CrossPromoController::HideInhouseAd)
    .op("ShowBanner", &CrossPromoController::ShowBanner)
    .op("FetchInhouseData", &CrossPromoController::FetchInhouseData);
