// The video catalogue from a local server and the full-screen in-house ad playing its videos:
// a download that fails or a file that does not decode is never offered; a show plays one of
// the prepared videos on the placement's surface, and a later show another.
#include "PromoTestSupport.h"

#include "platform/ui/RawImage.h"
#include "platform/video/VideoPlayer.h"

namespace promotest {
namespace {

std::string Asset(const std::string& name) {
  return eng::AtomicFile::ReadAll(std::string(VOSTREL_ASSETS) + "/promo/" + name).value_or("");
}

struct VideoAds : PromoFixture {
  IH_VideoAdsManager* manager = nullptr;

  // Three entries: a blue video, `second` (nullptr: the server has nothing there) and an
  // orange one.
  void Serve(const std::string* second) {
    std::string blue = Asset("video_tidytiles_small.mp4"), orange = Asset("video_paintpals_small.mp4");
    ASSERT_FALSE(blue.empty());
    ASSERT_FALSE(orange.empty());
    http.Put("/v0.mp4", blue);
    if (second) http.Put("/v1.mp4", *second);
    http.Put("/v2.mp4", orange);
    http.Put("/videos.json", R"({"Version": 1, "AppsList-Android": [)" +
                                 Entry("Tidy Tiles", http.base() + "/v0.mp4", "com.vostrel.tidytiles") + "," +
                                 Entry("Wash Wizard", http.base() + "/v1.mp4", "com.vostrel.washwizard") + "," +
                                 Entry("Paint Pals", http.base() + "/v2.mp4", "com.vostrel.paintpals") +
                                 R"(], "AppsList-iOS": [)" + Entry("Other", http.base() + "/v9.mp4", "com.x.y") + "]}");
    eng::GameObject* go = eng::GameObject::Create("Videos");
    manager = go->AddComponent<IH_VideoAdsManager>();
    manager->fetchAfterStartUp = false;
    manager->DescriptorUrl = "promo:/videos.json";
  }
  bool FetchAll(size_t downloads) {
    manager->FetchVideos();
    return StepUntil([&] {
      return manager->downloadedFiles.size() == downloads && manager->preparedVideos.size() == 2;
    });
  }
  // The full-screen placement with a player on its video surface, as the template has it.
  CrossPromoController* FullScreen() {
    CrossPromoController* c = Placement(InHouse::InhouseAd);
    eng::GameObject* surface = c->VideoSurface();
    auto* raw = surface->AddComponent<eng::RawImage>();
    raw->SetEnabled(false);
    auto* p = surface->AddComponent<eng::VideoPlayer>();
    p->playOnAwake = false;
    p->isLooping = true;
    surface->SetActive(false);
    return c;
  }
  static eng::VideoPlayer* PlayerOf(CrossPromoController* c) {
    return c->VideoSurface()->GetComponent<eng::VideoPlayer>();
  }
  bool ShowAndPlay(CrossPromoController* c) {
    c->ShowAd();
    return StepUntil([&] { return PlayerOf(c)->isPlaying() && PlayerOf(c)->texture(); });
  }
  // The centre of the picture the surface shows.
  static eng::Color Centre(CrossPromoController* c) {
    auto* raw = c->VideoSurface()->GetComponent<eng::RawImage>();
    eng::Texture* t = raw ? raw->mainTexture() : nullptr;
    return t ? t->GetPixel(t->width() / 2, t->height() * 3 / 4) : eng::Color::clear();
  }
  static bool Blue(eng::Color c) { return c.b > c.r + 0.3f; }
  static bool Orange(eng::Color c) { return c.r > c.b + 0.3f; }
};

TEST_F(VideoAds, ASecondVideoThatFailsLeavesThreeEntriesTwoFilesAndTwoErrorLines) {
  Serve(nullptr);
  CrossPromoController* c = FullScreen();
  EXPECT_FALSE(c->CanShowVideoAd()) << "no video yet";
  ASSERT_TRUE(FetchAll(2));
  ASSERT_EQ(manager->Apps.size(), 3u) << "the iOS list is ignored";
  EXPECT_EQ(manager->Apps[1].Id, "com.vostrel.washwizard");
  EXPECT_EQ(manager->downloadedFiles,
            (std::vector<std::string>{eng::DataFolder::PathFor("tempVideo0.mp4"), eng::DataFolder::PathFor("tempVideo2.mp4")}));
  EXPECT_EQ(manager->preparedVideos, (std::vector<int>{0, 2}));
  EXPECT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
  EXPECT_EQ(CountLogged(errors, "CrossPromo: Failded to load Video"), 1);
  EXPECT_FALSE(std::filesystem::exists(eng::DataFolder::PathFor("tempVideo1.mp4")));
  EXPECT_TRUE(c->CanShowVideoAd());

  // First show: entry 0's video on the surface, the title block up, the countdown running.
  ASSERT_TRUE(ShowAndPlay(c));
  eng::VideoPlayer* p = PlayerOf(c);
  EXPECT_EQ(p->url, eng::DataFolder::PathFor("tempVideo0.mp4"));
  EXPECT_TRUE(c->IsShowing);
  EXPECT_TRUE(c->windowActive());
  EXPECT_TRUE(c->VideoSurface()->activeSelf());
  EXPECT_TRUE(c->VideoSurface()->GetComponent<eng::RawImage>()->enabled());
  EXPECT_EQ(p->frameCount(), 90);
  EXPECT_TRUE(Blue(Centre(c)));
  EXPECT_EQ(c->AppOpenAppName->text(), "Tidy Tiles");
  EXPECT_TRUE(c->AppOpenAppName->transform()->parent()->parent()->gameObject()->activeSelf());
  EXPECT_EQ(c->countdownText(), "5");
  c->ClickCallToAction();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "analytics Video InhouseAd Inhouse Clicked opened=0");
  ASSERT_FALSE(eng::OpenLink::opened().empty());
  EXPECT_NE(eng::OpenLink::opened().back().find("id=com.vostrel.tidytiles"), std::string::npos);

  // The next show is the other prepared video, never the failed entry.
  c->HideInhouseAd();
  EXPECT_FALSE(p->isPlaying()) << "hiding stops the video";
  ASSERT_TRUE(ShowAndPlay(c));
  EXPECT_EQ(p->url, eng::DataFolder::PathFor("tempVideo2.mp4"));
  EXPECT_TRUE(Orange(Centre(c)));
  EXPECT_EQ(c->AppOpenAppName->text(), "Paint Pals");
  c->HideInhouseAd();

  // Quit deletes the two files.
  manager->OnApplicationQuit();
  for (const std::string& f : manager->downloadedFiles) EXPECT_FALSE(std::filesystem::exists(f)) << f;
}

TEST_F(VideoAds, ADownloadedFileThatDoesNotDecodeIsNeverShown) {
  const std::string page = "<html><body>502 Bad Gateway</body></html>";
  Serve(&page);
  CrossPromoController* c = FullScreen();
  ASSERT_TRUE(FetchAll(3));
  EXPECT_EQ(manager->preparedVideos, (std::vector<int>{0, 2}));
  EXPECT_EQ(CountLogged(errors, "CrossPromo: video 1 ("), 1) << ::testing::PrintToString(errors);
  EXPECT_EQ(CountLogged(errors, "Failded to load Video"), 0) << "the download itself worked";
  for (int show = 0; show < 6; ++show) {
    ASSERT_TRUE(ShowAndPlay(c)) << show;
    EXPECT_NE(PlayerOf(c)->url, eng::DataFolder::PathFor("tempVideo1.mp4"));
    EXPECT_TRUE(Blue(Centre(c)) || Orange(Centre(c)));
    c->HideInhouseAd();
  }
}

TEST_F(VideoAds, APlacementWithoutAPlayerOrAFileGoneShowsNoBrokenVideo) {
  Serve(nullptr);
  ASSERT_TRUE(FetchAll(2));
  // Scene data gave this surface no player: images.
  CrossPromoController* plain = Placement(InHouse::Big);
  EXPECT_FALSE(plain->CanShowVideoAd());
  // Banners never play videos.
  CrossPromoController* banner = Placement(InHouse::TopBanner);
  banner->VideoSurface()->AddComponent<eng::VideoPlayer>()->playOnAwake = false;
  EXPECT_FALSE(banner->CanShowVideoAd());

  // The file of the first prepared video is gone by the time of the show: nothing is shown.
  CrossPromoController* c = FullScreen();
  std::filesystem::remove(eng::DataFolder::PathFor("tempVideo0.mp4"));
  c->ShowAd();
  Real(0.5);
  EXPECT_FALSE(c->IsShowing);
  EXPECT_FALSE(c->windowActive());
  EXPECT_FALSE(c->VideoSurface()->activeSelf());
  // A file that turns bad after it was checked: the player's error hides the placement.
  std::ofstream(eng::DataFolder::PathFor("tempVideo2.mp4"), std::ios::trunc) << "gone bad";
  c->ShowAd();  // LastIndex is 0 now, so this draws position 2
  ASSERT_TRUE(StepUntil([&] { return Logged(errors, "CrossPromo: the video of com.vostrel.paintpals cannot be played"); }));
  Step(2);
  EXPECT_FALSE(c->IsShowing);
  EXPECT_FALSE(c->windowActive());
  EXPECT_FALSE(c->VideoSurface()->GetComponent<eng::RawImage>()->enabled()) << "no picture was ever shown";
}

}  // namespace
}  // namespace promotest
