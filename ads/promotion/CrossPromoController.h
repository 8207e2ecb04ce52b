#pragma once
// One in-house placement (banner, icon, native panel, full-screen ad, app-open panel, level-list
// tile): fetches the cross-promotion catalogue, keeps the entries whose image arrived and whose
// app is not installed, and shows one of them in its window with a store-page call to action.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/promotion/AppItem.h"
#include "ads/promotion/CrossPromoDescriptor.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/video/VideoPlayer.h"

namespace eng {
class RenderTexture;
}

class CrossPromoController : public eng::Component {
  VOSTREL_COMPONENT(CrossPromoController)

  // [SECTION] catalogue
  std::string DescriptorUrl;
  bool LogOn = false;
  bool UseOldFile = false;
  bool ShowAdOnStart = false;
  InHouse inHouse = InHouse::TopBanner;
  std::vector<AppItem> Apps;
  std::vector<std::string> downloadedFiles;
  std::string parsedjson;
  std::optional<CrossPromoDescriptor> descriptor;

  // [SECTION] display
  eng::Ref<eng::GameObject> PromoWindow;
  eng::Ref<eng::Button> PlayBtn;
  eng::Ref<eng::Button> OkBtn;
  eng::Ref<eng::Image> PromoImage;
  std::string GAString;
  eng::Ref<eng::Text> AppName;
  eng::Ref<eng::Image> AppIcon;
  eng::Ref<eng::Text> AppOpenAppName;
  eng::Ref<eng::Image> AppOpenAppIcon;
  float RefreshTime = 5.0f;
  bool IsShowing = false;
  std::function<void()> btnACtion;
  int32_t LastIndex = -1;
  int32_t SelectedIndex = 0;

  // [SECTION] settings of the program
  // The store page the call to action opens; the entry's Id goes into its "id" query value.
  static std::string storePage;
  // This game's product name, shown beside the promoted app on the app-open panel.
  static std::string productName;
  // Whether an app is installed on this device; the desktop has no package manager, so by
  // default nothing is (tests set it).
  static std::function<bool(const std::string&)> installedTest;

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  void FetchInhouseData();
  eng::Routine DownloadJsonDescriptor();
  eng::Routine HandleResponse(std::string responseJson);
  eng::Routine HandleResponseFromOldFile();
  CrossPromoDescriptor ParseResponse(const std::string& json);
  eng::Routine downloadImage(int index, std::function<void(bool)> produce);
  bool isAppInstalled(const std::string& bundleID);
  // Removes this run's image files (the quit callback; tests call it too).
  void DeleteDownloadedFiles();

  void ShowAd();
  void HideInhouseAd();
  void ShowBanner();
  bool CanShowVideoAd();
  std::shared_ptr<eng::Sprite> GetAppIcon();

  // [SECTION] video (CrossPromoVideo.cpp)
  // The video surface's player, set when a video is shown.
  eng::Ref<eng::VideoPlayer> m_VideoPlayer;
  // LevelAd only: the 512 x 512 target its video is drawn into; lives as long as the controller.
  std::shared_ptr<eng::RenderTexture> renderTexture;
  // Child 0 of PromoImage, or none.
  eng::GameObject* VideoSurface() const;

  // Set by the level-list handler on the same object: the tile's entry and whether it may play
  // a video.
  int levelIndex = 0;
  bool levelUseVideo = false;

  // [SECTION] read by the scenario runner and tests
  // Catalogue passes that have ended (downloaded and handled, failed, or refused).
  int cataloguePasses() const { return passes_; }
  // The countdown's text while the close countdown runs, "" otherwise.
  std::string countdownText() const;
  bool closeClickable() const { return OkBtn ? OkBtn->interactable : false; }
  bool windowActive() const { return PromoWindow && PromoWindow->activeSelf(); }
  // A show was asked for and is still choosing its entry (it shows a frame later, or not at all).
  bool showPending() const { return eng::Routines::IsRunning(ShowingAdCorotine); }
  // The entry shown last, or none.
  const AppItem* shownEntry() const;
  // Clicks the call to action as a player would.
  void ClickCallToAction();

 private:
  eng::Routine ShowRoutine();
  struct VideoShow {
    AppItem entry;
    bool shown = false;
  };
  // The video path of a show, once SelectedIndex is drawn: points the surface's player at the
  // file of that prepared video and prepares it; `out->shown` false when nothing can be shown.
  void ShowVideo(VideoShow* out);
  void StopVideo();
  int videoPreparedListener_ = 0;
  int videoErrorListener_ = 0;
  eng::Routine ChooseIndex(int n);
  void ResetAd(float t);
  eng::Routine RefreshAfter(float t);
  eng::Routine CloseCounter();
  void InhouseAnalytics();
  std::function<void()> getBtnAction(const std::string& id);
  static bool IsFileReadable(const std::string& filePath);
  void HideNativeBanner();
  eng::Routine NativeHideRepeat();
  bool Inhouse_Diabled();
  void Log(const std::string& line, bool error = false) const;

  eng::RoutineHandle Coroutine;
  eng::RoutineHandle ShowingAdCorotine;
  eng::RoutineHandle m_Coroutine;
  eng::RoutineHandle counter_;
  int shownIndex_ = -1;
  int passes_ = 0;
  std::vector<int> runtimeListeners_;
};
