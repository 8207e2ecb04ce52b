// The facade's decisions: eligibility over a run and across launches, network order, fallbacks,
// rewards, banners, the loading prompt with the time scale, and app-open ads on resume.
#include "AdsTestSupport.h"

namespace adstest {
namespace {

using PK = Adds::AdPrefKey;

// One interstitial request; true when something was shown or fell back (i.e. it was eligible).
bool Request() {
  // Eligibility is read from the growth of the call list. Even with nothing ready, an eligible
  // request hides a panel and asks for loads, while a refused one records nothing.
  size_t before = Calls().size();
  AddsCalling::Instance()->ShowAds();
  return Calls().size() != before;
}

// With a miss count of 1, the first request uses up the miss (1 to 0) and leaves "Show_Ads" at 0;
// the second shows an ad and stores 1. On the next launch the stored 1 outweighs the fresh miss
// count.
TEST_F(AdsFixture, FreshInstallMissesTheFirstRequestThenShowsAndTheNextLaunchShowsAtOnce) {
  levelPlay->interstitialReady = true;
  ASSERT_EQ(AddIds::AdsMissCount, 1);
  EXPECT_FALSE(Request());  // no ad, no load request
  EXPECT_EQ(AddIds::AdsMissCount, 0);
  EXPECT_EQ(eng::SettingsStore::GetInt("Show_Ads"), 0);
  EXPECT_TRUE(Request());
  EXPECT_EQ(Count("LevelPlay.ShowInterstitial"), 1);
  EXPECT_EQ(eng::SettingsStore::GetInt("Show_Ads"), 1);

  Launch();
  // Launch built new adapters, which start with nothing ready, so readiness has to be set again.
  levelPlay->interstitialReady = true;
  EXPECT_EQ(AddIds::AdsMissCount, 1);  // the count starts over, but "Show_Ads" is kept
  EXPECT_TRUE(Request());
  EXPECT_EQ(Count("LevelPlay.ShowInterstitial"), 1);
}

TEST_F(AdsFixture, MissCountZeroShowsTheFirstRequestAndANegativeOneNeverReachesZero) {
  AddIds::AdsMissCount = 0;
  EXPECT_TRUE(Request());

  // The eligible request above may have stored "Show_Ads"; without deleting it the next launch
  // would not count as a first run.
  eng::SettingsStore::DeleteKey("Show_Ads");
  Launch();
  // Set after Launch, because Launch puts the built-in identifiers and the miss count back.
  AddIds::AdsMissCount = -1;
  // A ready network makes sure that the refusals come from the miss count and not from a lack of
  // ads.
  appLovin->interstitialReady = true;
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(Request()) << i;
  EXPECT_EQ(eng::SettingsStore::GetInt("Show_Ads"), 0);
  // No app-open ad either for this run.
  facade().OnApplicationPause(true);
  facade().OnApplicationPause(false);
  Real(0.5);
  EXPECT_EQ(Count("AppLovin.ShowInterstitial"), 0);
  EXPECT_EQ(facade().lastOutcome(), "refused: first-run miss count not used up");
}

TEST_F(AdsFixture, HalfRatePassesOddRequestsAndANewLaunchStartsWithAPass) {
  // A stored 1 takes the first-run miss out of the way; otherwise the first request would be lost
  // to it and the pattern would not start with a pass.
  eng::SettingsStore::SetInt("Show_Ads", 1);
  Launch([](Adds& a) { a.Ads = Adds::AdsPercentage::P50; });
  std::vector<bool> got;
  for (int i = 0; i < 6; ++i) got.push_back(Request());
  EXPECT_EQ(got, (std::vector<bool>{true, false, true, false, true, false}));
  // Refused requests count too: 1, 3 and 5 pass, 2, 4 and 6 do not, and the counter stands at 6.
  EXPECT_EQ(AddsCalling::callCountNow(), 6);

  Launch([](Adds& a) { a.Ads = Adds::AdsPercentage::P50; });
  EXPECT_TRUE(Request());
  EXPECT_FALSE(Request());
}

// The off switch is looked at before the miss count, so three refused requests leave the count at
// 1 and the first request after switching on still has a miss to use.
TEST_F(AdsFixture, RequestsRefusedWhileAdsAreOffCountNothing) {
  adds().DisableAds = Adds::Status::Yes;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Request());
  EXPECT_EQ(AddIds::AdsMissCount, 1);
  adds().DisableAds = Adds::Status::No;
  EXPECT_FALSE(Request());  // the miss is used now
  EXPECT_TRUE(Request());
}

// The preferred network shows when both are ready. When only the other one is, it steps in at
// once, with no load request and no in-house ad; loads are asked for only when both come up empty.
TEST_F(AdsFixture, NetworksAreAskedInThePreferredOrder) {
  eng::SettingsStore::SetInt("Show_Ads", 1);
  struct Case {
    PK pref;
    bool alReady, lpReady;
    const char* shown;
  } cases[] = {
      {PK::Max, true, true, "AppLovin.ShowInterstitial"},
      {PK::IronSource, true, true, "LevelPlay.ShowInterstitial"},
      {PK::Max, false, true, "LevelPlay.ShowInterstitial"},
      {PK::IronSource, true, false, "AppLovin.ShowInterstitial"},
  };
  for (const Case& c : cases) {
    Calls().clear();
    adds().PrefKey = c.pref;
    appLovin->interstitialReady = c.alReady;
    levelPlay->interstitialReady = c.lpReady;
    facade().ShowAds();
    EXPECT_EQ(Count(c.shown), 1) << c.shown;
    EXPECT_EQ(Count("AppLovin.LoadAds") + Count("LevelPlay.LoadAds"), 0);
    EXPECT_EQ(Count("inhouse.show InHouseAd"), 0);
    EXPECT_EQ(Count("analytics ad_impression"), 1);
  }
}

TEST_F(AdsFixture, NeitherNetworkReadyLoadsBothThenFallsBackToTheInHouseAd) {
  eng::SettingsStore::SetInt("Show_Ads", 1);
  facade().ShowAds();
  // The whole list is compared, so order matters: the app-open panel goes first, both networks are
  // asked to load, and every banner is hidden before the in-house ad covers the screen.
  std::vector<std::string> want = {"inhouse.hide Big", "LevelPlay.LoadAds", "AppLovin.LoadAds",
                                   "AppLovin.HideBanner", "LevelPlay.HideBanner", "inhouse.hide TopBanner",
                                   "inhouse.hide SmartBanner", "inhouse.show InHouseAd",
                                   "analytics Inhouse_Ad_Shown", "analytics ad_impression"};
  EXPECT_EQ(Calls(), want);
  EXPECT_TRUE(facade().canShowAppOpenNow());  // the in-house ad allows app-open ads again

  Calls().clear();
  adds().DisableInhouse = Adds::Status::Yes;
  facade().ShowAds();
  EXPECT_EQ(Count("inhouse.show InHouseAd"), 0);
  EXPECT_EQ(Count("LevelPlay.LoadAds"), 1);
  EXPECT_EQ(Count("analytics ad_impression"), 1);
  // The first request left app-open ads allowed, so this one must have blocked them itself; with
  // the in-house ad off, nothing lifted the block again.
  EXPECT_FALSE(facade().canShowAppOpenNow());
}

// The impression and reward events are sent only while the app id equals the test id. The in-house
// event comes twice, once from the interstitial's fallback and once from the rewarded one's.
TEST_F(AdsFixture, AnalyticsGateNeedsTheTestAppId) {
  eng::SettingsStore::SetInt("Show_Ads", 1);
  AddIds::AdmobAppId = "ca-app-pub-0000000000000000~0000000000";
  facade().ShowAds();
  facade().ShowRewardedAds();
  EXPECT_EQ(Count("analytics ad_impression"), 0);
  EXPECT_EQ(Count("analytics ad_reward"), 0);
  EXPECT_EQ(Count("analytics Inhouse_Ad_Shown"), 2);  // not gated
}

// A rewarded request ignores the ads switch, since the player asked for it. With no network ready,
// the reward is paid first and the in-house ad follows, in both rounds of the loop.
TEST_F(AdsFixture, RewardedWithNothingReadyGrantsAtOnceThenShowsTheInHouseAdEvenWithAdsOff) {
  for (bool off : {false, true}) {
    Calls().clear();
    adds().DisableAds = off ? Adds::Status::Yes : Adds::Status::No;
    facade().ShowRewardedAds([] { Calls().push_back("reward"); });
    // Both iterators point into the same list, and nothing is added to it before they are
    // compared, so their order is the order of the calls.
    auto reward = std::find(Calls().begin(), Calls().end(), "reward");
    auto inHouse = std::find(Calls().begin(), Calls().end(), "inhouse.show InHouseAd");
    ASSERT_NE(reward, Calls().end()) << off;
    ASSERT_NE(inHouse, Calls().end()) << off;
    EXPECT_LT(reward, inHouse);
    EXPECT_EQ(Count("reward"), 1);
    EXPECT_EQ(Count("analytics ad_reward"), 1);
    // The callback is dropped once paid, so a later claim cannot pay it again.
    EXPECT_FALSE(AddsCalling::Reward);
  }
}

// Showing the ad only stores the callback; ClaimReward pays it. The request without a callback
// must not overwrite the stored one with nothing, and the second claim finds nothing left, so the
// count stays at 1.
TEST_F(AdsFixture, RewardedShownWaitsForTheNetworksRewardAndARequestWithoutCallbackKeepsIt) {
  appLovin->rewardedReady = true;
  adds().PrefKey = PK::Max;
  facade().ShowRewardedAds([] { Calls().push_back("reward"); });
  EXPECT_EQ(Count("AppLovin.ShowRewarded"), 1);
  EXPECT_EQ(Count("reward"), 0);
  facade().ShowRewardedAds();  // no callback: the pending one stays
  AddsCalling::ClaimReward();
  AddsCalling::ClaimReward();
  EXPECT_EQ(Count("reward"), 1);
}

TEST_F(AdsFixture, BannerByPreferenceAndNoneShowsNothing) {
  struct Case {
    Adds::BannerType type;
    PK pref;
    bool off;
    const char* want;  // nullptr: no banner call at all
  } cases[] = {
      {Adds::BannerType::TopBanner, PK::Max, false, "AppLovin.ShowBanner"},
      {Adds::BannerType::SmartBanner, PK::IronSource, false, "LevelPlay.ShowBanner"},
      {Adds::BannerType::None, PK::Max, false, nullptr},
      {Adds::BannerType::None, PK::IronSource, false, nullptr},
      {Adds::BannerType::TopBanner, PK::Max, true, nullptr},
  };
  for (const Case& c : cases) {
    Calls().clear();
    adds().Banner = c.type;
    adds().BannerPrefKey = c.pref;
    adds().DisableAds = c.off ? Adds::Status::Yes : Adds::Status::No;
    facade().ShowBanner();
    if (c.want) {
      // Comparing the whole list also catches a call to the other network or a stray hide.
      EXPECT_EQ(Calls(), std::vector<std::string>{c.want});
    } else {
      EXPECT_TRUE(Calls().empty()) << ToString(c.type);
    }
  }
}

// Eight seconds at time scale 0 add nothing to the wait. Then 6.8 seconds, plus the frame Launch
// already ran, stay short of seven, and 0.3 more pass it.
TEST_F(AdsFixture, FirstBannerComesSevenSecondsOfGameTimeAfterStart) {
  Launch();  // Calls cleared one frame after the start
  eng::Time::timeScale = 0;
  Real(8);  // stopped game time stretches the wait
  EXPECT_EQ(Count("AppLovin.ShowBanner"), 0);
  eng::Time::timeScale = 1;
  Real(6.8);
  EXPECT_EQ(Count("AppLovin.ShowBanner"), 0);
  Real(0.3);
  EXPECT_EQ(Count("AppLovin.ShowBanner"), 1);
}

TEST_F(AdsFixture, InHouseBannerRoutineFollowsTheBannerType) {
  // The first pair spells out its type and the braces after it take that type over. The 0.15
  // seconds in each round outlast the routine's wait, so no routine runs on into the next round.
  for (auto [type, want] : {std::pair{Adds::BannerType::TopBanner, 1}, {Adds::BannerType::SmartBanner, 1},
                            {Adds::BannerType::None, 0}}) {
    Calls().clear();
    adds().Banner = type;
    facade().ShowInHouseBanner();
    EXPECT_EQ(Count("AppLovin.HideBanner"), 0);  // 0.1 s of real time first
    Real(0.15);
    // The network banners are hidden for type None as well; only the in-house banner depends on
    // the type.
    EXPECT_EQ(Count("AppLovin.HideBanner"), 1);
    EXPECT_EQ(Count("inhouse.show TopBanner") + Count("inhouse.show SmartBanner"), want) << ToString(type);
    if (type == Adds::BannerType::SmartBanner) {
      EXPECT_EQ(Count("inhouse.show SmartBanner"), 1);
    }
  }
}

// The checks at 2.9 and 3.1 seconds enclose the end of the wait. The wait has to run on real time,
// because the prompt itself has stopped game time, and the speed that comes back is the 0.5 from
// before, not a plain 1.
TEST_F(AdsFixture, PromptStopsTheTimeForThreeSecondsOfRealTimeAndRestoresHalfSpeed) {
  eng::SettingsStore::SetInt("Show_Ads", 1);
  levelPlay->interstitialReady = true;
  eng::Time::timeScale = 0.5f;
  facade().ShowAdsWithADLoading(3.0f, true);
  EXPECT_EQ(eng::Time::timeScale, 0.0f);
  EXPECT_TRUE(PromptShown());
  Real(2.9);
  EXPECT_EQ(eng::Time::timeScale, 0.0f);
  EXPECT_TRUE(PromptShown());
  EXPECT_EQ(Count("LevelPlay.ShowInterstitial"), 0);
  Real(0.2);
  EXPECT_EQ(Count("LevelPlay.ShowInterstitial"), 1);
  EXPECT_FALSE(PromptShown());
  EXPECT_EQ(eng::Time::timeScale, 0.5f);
}

TEST_F(AdsFixture, PromptWithoutTimeStopAndIneligibleRequestsLeaveTheTimeAlone) {
  facade().ShowAdsWithADLoading(3.0f, true);  // the first-run miss: nothing at all
  EXPECT_FALSE(PromptShown());
  EXPECT_EQ(eng::Time::timeScale, 1.0f);
  // The request above used up the first-run miss, so this one is eligible and the prompt appears;
  // with false as the second argument the game runs on behind it.
  facade().ShowAdsWithADLoading(1.0f, false);
  EXPECT_TRUE(PromptShown());
  EXPECT_EQ(eng::Time::timeScale, 1.0f);
  Real(1.1);
  EXPECT_FALSE(PromptShown());
}

// The second prompt starts at 1.0 second, when the time scale is already 0. If it took that 0 as
// the speed to restore, the game would stay stopped. The first ends at 3.0 and the second at 4.0,
// so at 3.1 the time still has to stand still and at 4.1 it is back at 1.
TEST_F(AdsFixture, ASecondPromptWhileTheFirstIsUpStillBringsTheTimeBack) {
  eng::SettingsStore::SetInt("Show_Ads", 1);
  facade().ShowAdsWithADLoading(3.0f, true);
  Real(1.0);
  facade().ShowAdsWithADLoading(3.0f, true);  // a second task line completes meanwhile
  Real(2.1);
  EXPECT_TRUE(PromptShown());  // the second is still loading
  EXPECT_EQ(eng::Time::timeScale, 0.0f);
  Real(1.0);
  EXPECT_FALSE(PromptShown());
  EXPECT_EQ(eng::Time::timeScale, 1.0f);
}

// The prompt began at 0.5, but the scale was set to 1.0 while it was up. When it ends, after three
// seconds, it must not write the old 0.5 over the newer value.
TEST_F(AdsFixture, LoaderResettingTheTimeDuringThePromptIsLeftAlone) {
  eng::SettingsStore::SetInt("Show_Ads", 1);
  eng::Time::timeScale = 0.5f;
  facade().ShowAdsWithADLoading(3.0f, true);
  Real(1.0);
  eng::Time::timeScale = 1.0f;  // a scene change through the loader
  Real(2.1);
  EXPECT_EQ(eng::Time::timeScale, 1.0f);
}

// [SECTION] app-open ads

void Resume(AddsCalling& f) {
  // Both calls come without a frame between them, so anything the resume has delayed runs only
  // once the test steps on.
  f.OnApplicationPause(true);
  f.OnApplicationPause(false);
}

TEST_F(AdsFixture, ResumeShowsAnAppOpenInterstitialAQuarterSecondLater) {
  eng::SettingsStore::SetInt("Show_Ads", 1);
  appLovin->interstitialReady = true;
  std::vector<bool> raised;
  // The subscriber writes to a local vector, so it has to be removed before the test ends; the
  // second Resume shows that it no longer hears anything.
  int id = AddsCalling::SubscribeGamePaused([&](bool p) { raised.push_back(p); });
  Resume(facade());
  EXPECT_EQ(raised, (std::vector<bool>{true, false}));
  Real(0.2);
  EXPECT_EQ(Count("AppLovin.ShowInterstitial"), 0);
  Real(0.1);
  EXPECT_EQ(Count("AppLovin.ShowInterstitial"), 1);
  // A shown ad blocks further app-open ads until something allows them again.
  EXPECT_FALSE(facade().canShowAppOpenNow());
  AddsCalling::UnsubscribeGamePaused(id);
  Resume(facade());
  EXPECT_EQ(raised.size(), 2u);
}

TEST_F(AdsFixture, NoAppOpenWhileAnInHouseFullScreenAdShows) {
  eng::SettingsStore::SetInt("Show_Ads", 1);
  appLovin->interstitialReady = true;
  // The fixture answers isShowing from slotShowing, so one full-screen slot at a time is reported
  // as up.
  for (InHouseSlot s : {InHouseSlot::InHouseAd, InHouseSlot::Big}) {
    slotShowing.clear();
    slotShowing[s] = true;
    Resume(facade());
    Real(0.3);
    EXPECT_EQ(Count("AppLovin.ShowInterstitial"), 0) << InHouseHooks::SlotName(s);
  }
  slotShowing.clear();
  // The same resume now shows an ad: the earlier refusals came from the slots and did not use up
  // the permission.
  Resume(facade());
  Real(0.3);
  EXPECT_EQ(Count("AppLovin.ShowInterstitial"), 1);
}

// Counted from the first click, the second comes at 1.5 s and moves the re-enable from 2.0 to 3.5.
// At 3.4 app-open ads are still blocked. The resume there makes its attempt a quarter of a second
// later, at 3.65, and by then the ad is allowed.
TEST_F(AdsFixture, ASecondClickMovesTheAppOpenReEnableToTwoSecondsAfterIt) {
  eng::SettingsStore::SetInt("Show_Ads", 1);
  appLovin->interstitialReady = true;
  facade().RestrictAppOpenOnClickedEvents();
  Real(1.5);
  facade().RestrictAppOpenOnClickedEvents();
  Real(1.9);  // 3.4 s after the first click, 1.9 after the second
  EXPECT_FALSE(facade().canShowAppOpenNow());
  Resume(facade());
  Real(0.05);
  EXPECT_FALSE(facade().canShowAppOpenNow());
  Real(0.25);  // the attempt runs at 2.2 s after the second click: allowed again by then
  EXPECT_EQ(Count("AppLovin.ShowInterstitial"), 1);
}

// Three seconds with the game stopped add nothing to the two-second block; it lifts only after the
// time runs again.
TEST_F(AdsFixture, AppOpenReEnableRunsOnGameTime) {
  facade().RestrictAppOpenOnClickedEvents();
  eng::Time::timeScale = 0;
  Real(3);
  EXPECT_FALSE(facade().canShowAppOpenNow());
  eng::Time::timeScale = 1;
  Real(2.1);
  EXPECT_TRUE(facade().canShowAppOpenNow());
}

TEST_F(AdsFixture, ResumedWithNothingReadyAndInHouseOffOpensTheRatingDialogOutsideTheSplash) {
  eng::SettingsStore::SetInt("Show_Ads", 1);
  adds().DisableInhouse = Adds::Status::Yes;
  Resume(facade());
  Real(0.3);
  // The app-open path asks AppLovin first, unlike the interstitial fallback above, and records no
  // analytics event here.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"inhouse.hide Big", "AppLovin.LoadAds", "LevelPlay.LoadAds",
                                               "native rating"}));

  // In the splash (the build's first scene) only the loads are asked for.
  ASSERT_TRUE(eng::SceneManager::LoadScene("Splash"));
  Step(1);
  // App-open ads are allowed by hand, so that the second attempt is not refused because of the
  // first and the scene alone makes the difference.
  facade().AppOpenState(true);
  Calls().clear();
  Resume(facade());
  Real(0.3);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"inhouse.hide Big", "AppLovin.LoadAds", "LevelPlay.LoadAds"}));
}

// The quarter-second delay has to run on real time: at a scale of 0.0001, 0.3 seconds of frames
// are only 0.00003 seconds of game time. The panel opens at 0.25 and the old scale returns at
// about 0.75, before the last check at 0.8.
TEST_F(AdsFixture, ResumedWithNothingReadyShowsTheInHouseAppOpenPanel) {
  eng::SettingsStore::SetInt("Show_Ads", 1);
  eng::Time::timeScale = 0.0001f;  // a paused panel
  Resume(facade());
  Real(0.3);
  EXPECT_EQ(Count("inhouse.show Big"), 1);
  EXPECT_EQ(eng::Time::timeScale, 1.0f);  // lifted for half a second of real time
  Real(0.5);
  EXPECT_FLOAT_EQ(eng::Time::timeScale, 0.0001f);
}

TEST_F(AdsFixture, RepeatRoutineRunsAtOnceThenEveryDelayWhileTheDurationLasts) {
  int calls = 0;
  // The first call happens inside StartRoutine, before any frame. The routine holds a reference to
  // the local counter, so the test runs past the five seconds and lets it finish.
  facade().StartRoutine(AddsCalling::RunFunctionForDuration([&] { ++calls; }, 5.0f, 0.5f));
  EXPECT_EQ(calls, 1);
  // 2.45 lies well between the calls due at 2.0 and 2.5, so frame rounding cannot change the
  // count. In the end there are ten calls, from 0 to 4.5; the one due at 5.0 falls outside the
  // duration.
  Real(2.45);
  EXPECT_EQ(calls, 5);  // 0, 0.5, 1.0, 1.5, 2.0
  Real(5);
  EXPECT_EQ(calls, 10);  // last at 4.5
}

TEST_F(AdsFixture, StorePagesOpenTheGamesOwnPageAndBlockAppOpen) {
  // The list of opened links is shared by the whole process, so links from earlier tests are
  // dropped first.
  eng::OpenLink::ClearOpened();
  facade().ShowRating();
  facade().MoreGames();
  facade().OpenPrivacyPolicy("https://vostrel.example/privacy");
  ASSERT_EQ(eng::OpenLink::opened().size(), 3u);
  EXPECT_EQ(eng::OpenLink::opened()[0], "https://play.google.com/store/apps/details?id=com.vela.vostrel");
  EXPECT_EQ(eng::OpenLink::opened()[1], eng::OpenLink::opened()[0]);
  EXPECT_EQ(eng::OpenLink::opened()[2], "https://vostrel.example/privacy");
  // Leaving for a page blocks app-open ads, so coming back from it does not bring up an ad. No
  // frame has passed, so the block still stands.
  EXPECT_FALSE(facade().canShowAppOpenNow());
}

// Game code calls AdsManager without asking whether the ads object exists. Once it is destroyed,
// Instance gives null and makes no new one, so each call has to end quietly.
TEST_F(AdsFixture, PassThroughsSwallowAMissingFacade) {
  eng::GameObject::DestroyImmediate(facade().gameObject());
  ASSERT_EQ(AddsCalling::Instance(), nullptr);
  EXPECT_NO_THROW(AdsManager::Interstitial_Ad());
  EXPECT_NO_THROW(AdsManager::Rewarded_Ad([] {}));
  EXPECT_NO_THROW(AdsManager::Rate_Us());
  // With no forward set, Analytics has to drop the event instead of calling into nothing.
  AdsManager::analyticsForward = nullptr;
  EXPECT_NO_THROW(AdsManager::Analytics("x"));
}

}  // namespace
}  // namespace adstest
