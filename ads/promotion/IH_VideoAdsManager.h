#pragma once
// The video catalogue (entries point at short promotional videos, downloaded into the data
// folder) and the in-house start-up: once the remote ad configuration is in, every registered
// placement fetches its catalogue, or all placements go when in-house ads are switched off.
#include <optional>
#include <string>
#include <vector>

#include "ads/promotion/AppItem.h"
#include "ads/promotion/CrossPromoDescriptor.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/video/VideoPlayer.h"

class IH_VideoAdsManager : public eng::Component {
  VOSTREL_COMPONENT(IH_VideoAdsManager)

  static eng::Ref<IH_VideoAdsManager> instance;
  static IH_VideoAdsManager* Instance() { return instance.Get(); }

  std::string DescriptorUrl;
  // Fetch the video catalogue once the start-up is done (when an address is set).
  bool fetchAfterStartUp = true;
  std::vector<AppItem> Apps;
  std::vector<std::string> downloadedFiles;
  // Positions in Apps whose downloaded file opened and decoded, in completion order: the videos
  // the placements may play.
  std::vector<int> preparedVideos;
  std::string parsedjson;
  std::optional<CrossPromoDescriptor> descriptor;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  void FetchVideos();
  eng::Routine DownloadJsonDescriptor();
  eng::Routine HandleResponse(std::string responseJson);
  eng::Routine DownloadVideo(int index, std::function<void(bool)> produce);
  // Opens the file of position `index` on a muted player and decodes its first picture; a file
  // that plays joins preparedVideos, one that does not is left out with an error line.
  eng::Routine PrepareVideo(int index);
  // The video file of position `index` ("tempVideo0.mp4" in the data folder).
  static std::string VideoPath(int index);
  void DeleteDownloadedFiles();

  // True from the catalogue request until its last video is downloaded and tried: boot work
  // that ends at a wall-clock time (the program's steady-frame count waits for it).
  bool catalogueLoading() const { return loading_ > 0; }

  // What the start-up did, for the dump: "waiting", "placements fetching", "in-house off".
  const std::string& startUpState() const { return state_; }

 private:
  eng::Routine StartUp();
  std::string state_ = "not started";
  eng::Ref<eng::VideoPlayer> probe_;
  int loading_ = 0;
};
