// The two network adapters over the ad sandbox, with the facade and Adds as the game has them:
// start-up timing, load routines, banners and their failover, rewards that come twice, late or
// never, the main thread, the pause notice and a repeatable run.
#include "AdapterTestSupport.h"

namespace adaptertest {
namespace {

// [SECTION] start-up

TEST_F(AdapterFixture, MaxStartsThreeSecondsOfRealTimeAfterItsFirstFrame) {
  Build();
  // 2.95 s stops just short of the 3 s wait and the next 0.1 s passes it, so the two checks pin
  // the delay to within a tenth of a second.
  Seconds(2.95);
  EXPECT_TRUE(max->startupWaiting());
  EXPECT_EQ(Requests(AdNet::Max, AdFormat::Interstitial), 0);
  Seconds(0.1);
  EXPECT_FALSE(max->startupWaiting());
  // Gives the sandbox time to answer the initialisation, whose handler makes the requests counted
  // below.
  Seconds(0.5);
  ASSERT_TRUE(MaxSdk::IsInitialized());
  EXPECT_EQ(MaxSdk::ExtraParameter("pisw"), "true");
  // The initialised handler asked for one interstitial and one rewarded ad.
  EXPECT_EQ(Requests(AdNet::Max, AdFormat::Interstitial), 1);
  EXPECT_EQ(Requests(AdNet::Max, AdFormat::Rewarded), 1);
}

TEST_F(AdapterFixture, LoadAdsDuringTheStartUpWaitAsksOneSecondLaterEvenBeforeTheSdkIsUp) {
  Build();
  Seconds(0.5);
  // Called at 0.5 s, so the request is due at 1.5 s; the checks fall at 1.45 s and 1.55 s, both
  // well before MAX starts at 3 s.
  max->LoadAds();
  Seconds(0.95);
  EXPECT_EQ(Requests(AdNet::Max, AdFormat::Interstitial), 0);
  Seconds(0.1);
  // The sandbox counts a refused request too, which is how the routine's timing shows without a
  // working SDK.
  EXPECT_EQ(Requests(AdNet::Max, AdFormat::Interstitial), 1);  // refused: not initialised yet
  EXPECT_EQ(AdSandbox::Get().Units(AdNet::Max)[0].lastResult, "not initialised");
}

TEST_F(AdapterFixture, LoadAdsTwiceInQuickSuccessionRunsOneRoutine) {
  BuildStarted();
  // Use the ready interstitial up so the routine has something to ask for.
  ASSERT_TRUE(max->IsInterstitialLoaded());
  facade->RestrictAppOpen();  // as every caller does before a full-screen ad
  max->ShowInterstitial();
  AdSandbox::Get().Close(true);
  Frames(1);  // the hidden event starts a routine of its own; the calls below replace it
  // Both baselines are taken after the hidden event's own routine has started, so that start is
  // not mistaken for one of the two below.
  const int before = Requests(AdNet::Max, AdFormat::Interstitial);
  const int routines = max->loadRoutinesStarted();
  max->LoadAds();
  Seconds(0.5);
  max->LoadAds();
  // The counter goes up at each start, so it reads two more although the second call replaces the
  // first routine before it asks for anything.
  EXPECT_EQ(max->loadRoutinesStarted(), routines + 2);
  // The first routine would have asked at 1.2 s; only the second asks, at 1.7 s.
  Seconds(1.1);
  // Read at 1.6 s, after the first routine's moment and before the second's; the next check, at
  // 1.8 s, must find exactly one new request.
  EXPECT_EQ(Requests(AdNet::Max, AdFormat::Interstitial), before);
  Seconds(0.2);
  EXPECT_EQ(Requests(AdNet::Max, AdFormat::Interstitial), before + 1);
  // Replacing a routine midway must not leave the hold from RestrictAppOpen in force.
  EXPECT_TRUE(facade->canShowAppOpenNow());
}

TEST_F(AdapterFixture, LevelPlayStartsTwoSecondsAfterItsFirstFrameWithoutALink) {
  AddIds::LevelPlayAppkey = "00000abc1";
  Build();
  Seconds(1.95);
  EXPECT_FALSE(IronSource::Agent()->initRequested());
  Seconds(0.1);
  EXPECT_TRUE(IronSource::Agent()->initRequested());
  EXPECT_EQ(IronSource::Agent()->appKey(), "00000abc1");
  EXPECT_EQ(IronSource::Agent()->integrationChecks(), 1);
  EXPECT_EQ(IronSource::Agent()->metaData("Pangle_COPPA"), "0");
  EXPECT_EQ(IronSource::Agent()->metaData("InMobi_AgeRestricted"), "false");
  EXPECT_TRUE(IronSource::Agent()->pauseGame());
  Seconds(1.5);  // initialised, then the load routine's 0.5 s
  EXPECT_EQ(Requests(AdNet::LevelPlay, AdFormat::Interstitial), 1);
  EXPECT_EQ(Requests(AdNet::LevelPlay, AdFormat::Rewarded), 1);
}

TEST_F(AdapterFixture, LevelPlayWaitsForTheConfigurationAndTakesItsKey) {
  AddIds::JsonLink = "http://127.0.0.1:1/AdIds.json";  // never answered: the flag is set by hand
  Build();
  // Three times the 2 s delay that applies without a link, so it is the missing configuration and
  // not the timer that holds the start back.
  Seconds(6);
  EXPECT_FALSE(IronSource::Agent()->initRequested());
  // No frame runs between the key and the flag, so the adapter meets both together and cannot
  // start with the earlier key.
  AddIds::LevelPlayAppkey = "fedcba987";  // as the document would have it
  AdsProvider::Is_JsonLoaded = true;
  Frames(2);
  EXPECT_TRUE(IronSource::Agent()->initRequested());
  EXPECT_EQ(IronSource::Agent()->appKey(), "fedcba987");
}

TEST_F(AdapterFixture, PauseAndResumeReachTheLevelPlaySdk) {
  Build();
  Frames(1);
  Engine::SendApplicationPause(true);
  EXPECT_TRUE(IronSource::Agent()->paused());
  Engine::SendApplicationPause(false);
  EXPECT_FALSE(IronSource::Agent()->paused());
  // One notice for the pause and one for the resume; the same total after the component is
  // disabled shows that the third call did not arrive.
  EXPECT_EQ(IronSource::Agent()->pauseNotices(), 2);
  object->SetActive(false);  // disabled: no longer subscribed
  Engine::SendApplicationPause(true);
  EXPECT_EQ(IronSource::Agent()->pauseNotices(), 2);
}

// [SECTION] banners

TEST_F(AdapterFixture, MaxBannerWidthFollowsTheDeviceAndTheSmartBannerIsAdaptive) {
  struct Case {
    const char* name;
    bool phone;
    Adds::BannerType type;
    float width;
    bool adaptive;
  } cases[] = {
      {"top on a phone", true, Adds::BannerType::TopBanner, 320, false},
      {"top on a tablet", false, Adds::BannerType::TopBanner, 468, false},
      {"smart on a phone", true, Adds::BannerType::SmartBanner, 0, true},
  };
  // All rows share one started fixture, so the smart banner comes straight after the tablet's 468
  // and would fail if ShowBanner kept the earlier width.
  BuildStarted();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.phone ? Phone() : Tablet();
    adds->Banner = c.type;
    max->ShowBanner();
    MaxSdk::BannerSetup b = MaxSdk::Banner(AddIds::AppLovinBannerId);
    EXPECT_TRUE(b.exists);
    EXPECT_TRUE(b.shown);
    EXPECT_EQ(b.position, MaxSdk::BannerPosition::TopCenter);
    EXPECT_FLOAT_EQ(b.width, c.width);
    EXPECT_EQ(b.adaptive, c.adaptive);
  }
  max->HideBanner();
  // Hiding has to remove the banner altogether, which is why `exists` is checked and not `shown`.
  EXPECT_FALSE(MaxSdk::Banner(AddIds::AppLovinBannerId).exists);
}

TEST_F(AdapterFixture, LevelPlayBannerSizeFollowsTheDeviceAndNoneOnlyHides) {
  BuildStarted();
  struct Case {
    const char* name;
    bool phone;
    Adds::BannerType type;
    const char* size;  // "" none loaded
  } cases[] = {
      {"top on a phone", true, Adds::BannerType::TopBanner, "BANNER"},
      {"top on a tablet", false, Adds::BannerType::TopBanner, "LARGE"},
      {"smart", true, Adds::BannerType::SmartBanner, "SMART"},
      {"none", true, Adds::BannerType::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.phone ? Phone() : Tablet();
    adds->Banner = c.type;
    // Each row begins with no LevelPlay banner but with a MAX one made by hand, so the checks can
    // tell what ShowBanner itself loaded and what it took away.
    IronSource::Agent()->destroyBanner();
    MaxSdk::CreateBanner(AddIds::AppLovinBannerId, MaxSdk::BannerPosition::TopCenter);
    inhouse.clear();
    lp->ShowBanner();
    EXPECT_FALSE(MaxSdk::Banner(AddIds::AppLovinBannerId).exists);  // every banner was hidden first
    EXPECT_NE(std::find(inhouse.begin(), inhouse.end(), "hide TopBanner"), inhouse.end());
    // The None row expects no banner at all: ShowBanner still clears the MAX banner and the
    // in-house slot, then loads nothing.
    EXPECT_EQ(IronSource::Agent()->hasBanner(), c.size[0] != 0);
    if (c.size[0]) EXPECT_EQ(IronSource::Agent()->bannerSize().description, c.size);
  }
}

TEST_F(AdapterFixture, ABannerThatFailsFallsOverOnceInTheOrderOfThePreference) {
  struct Case {
    const char* name;
    Adds::AdPrefKey pref;
    bool maxFails, levelPlayFails, failover;
    const char* shown;  // "max", "levelplay", "inhouse", "none"
  } cases[] = {
      {"max first, max fails", Adds::AdPrefKey::Max, true, false, true, "levelplay"},
      {"max first, both fail", Adds::AdPrefKey::Max, true, true, true, "inhouse"},
      {"levelplay first, levelplay fails", Adds::AdPrefKey::IronSource, false, true, true, "max"},
      {"levelplay first, both fail", Adds::AdPrefKey::IronSource, true, true, true, "inhouse"},
      {"max first, failover cleared", Adds::AdPrefKey::Max, true, false, false, "none"},
      {"levelplay first, failover cleared", Adds::AdPrefKey::IronSource, false, true, false, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is rebuilt by hand so no banner or SDK state crosses between rows. Going down
    // first keeps the calls paired with the framework's own SetUp before the test and TearDown
    // after it.
    TearDown();
    SetUp();
    SandboxOptions o = Certain();
    // A fill of 0 makes every banner request of that network fail and 1 serves every one, so the
    // outcome rests on the preference and the failover flag alone.
    o.max.banner.fill = c.maxFails ? 0 : 1;
    o.levelplay.banner.fill = c.levelPlayFails ? 0 : 1;
    AdSandbox::Get().Configure(o);
    BuildStarted(Adds::BannerType::TopBanner);
    adds->BannerPrefKey = c.pref;
    facade->ShowFailOverBanner = c.failover;
    // Drops what start-up recorded, so the entries searched below come from this ShowBanner and
    // its failover.
    inhouse.clear();
    facade->ShowBanner();
    // Leaves time for the first network to fail and the second to answer.
    Seconds(2);
    auto b = AdSandbox::Get().VisibleBanner();
    bool inhouseShown = std::find(inhouse.begin(), inhouse.end(), "show TopBanner") != inhouse.end();
    // A visible network banner decides the result first, then a recorded in-house show, else
    // "none". With MAX preferred and both fills 0, no network banner is visible and "show
    // TopBanner" was recorded, giving "inhouse".
    std::string shown = b ? AdNetName(b->net) : inhouseShown ? "inhouse" : "none";
    EXPECT_EQ(shown, c.shown);
    // When a network banner is up, both in-house slots must have been told to hide, or they could
    // overlap it.
    if (b) {
      EXPECT_NE(std::find(inhouse.begin(), inhouse.end(), "hide TopBanner"), inhouse.end());
      EXPECT_NE(std::find(inhouse.begin(), inhouse.end(), "hide SmartBanner"), inhouse.end());
    }
  }
}

TEST_F(AdapterFixture, ABannerClickHoldsAppOpenAdsBack) {
  BuildStarted(Adds::BannerType::TopBanner);
  adds->BannerPrefKey = Adds::AdPrefKey::Max;
  facade->ShowBanner();
  Seconds(1);
  ASSERT_TRUE(AdSandbox::Get().VisibleBanner().has_value());
  // App-open ads must be allowed before the click, otherwise the refusal after it would prove
  // nothing.
  ASSERT_TRUE(facade->canShowAppOpenNow());
  AdSandbox::Get().ClickBanner();
  // The click event needs a frame to reach the adapter on the main thread.
  Frames(1);
  EXPECT_FALSE(facade->canShowAppOpenNow());
  // The hold has to end by itself: 2.1 s after that frame app-open ads are allowed again with no
  // further call.
  Seconds(2.1);
  EXPECT_TRUE(facade->canShowAppOpenNow());
}

// [SECTION] rewards

struct RewardCase {
  const char* name;
  AdNet net;
  // Copied into rewardBeforeClose, rewardAfterClose and duplicateReward of the network under test.
  // The rows use only 0 and 1, so each event surely comes or surely does not.
  double before, after, duplicate;
  int paid;       // callbacks run
  bool early;     // the player skips the ad
};

TEST_F(AdapterFixture, ARewardPaysOnceWhenItComesTwiceOrLateAndNeverWithoutTheEvent) {
  const RewardCase cases[] = {
      {"max before the close", AdNet::Max, 1, 0, 0, 1, false},
      {"max twice", AdNet::Max, 1, 0, 1, 1, false},
      {"max after the close", AdNet::Max, 0, 1, 0, 1, false},
      {"max after the close, twice", AdNet::Max, 0, 1, 1, 1, false},
      {"max never", AdNet::Max, 0, 0, 0, 0, false},
      {"max skipped", AdNet::Max, 1, 0, 0, 0, true},
      {"levelplay twice", AdNet::LevelPlay, 1, 0, 1, 1, false},
      {"levelplay after the close", AdNet::LevelPlay, 0, 1, 0, 1, false},
      {"levelplay never", AdNet::LevelPlay, 0, 0, 0, 0, false},
  };
  for (const RewardCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SandboxOptions o = Certain();
    NetworkOptions& n = o.Of(c.net);
    n.rewardBeforeClose = c.before;
    n.rewardAfterClose = c.after;
    n.duplicateReward = c.duplicate;
    AdSandbox::Get().Configure(o);
    BuildStarted();
    // Makes the network whose options were just changed the preferred one; the check on shown()
    // confirms that its ad is the one on screen.
    adds->PrefKey = c.net == AdNet::Max ? Adds::AdPrefKey::Max : Adds::AdPrefKey::IronSource;
    int paid = 0;
    bool onMain = true;
    facade->ShowRewardedAds([&] {
      ++paid;
      // Once false it stays false, so a single callback on another thread fails the row. Rows that
      // pay nothing leave it true.
      onMain = onMain && std::this_thread::get_id() == mainThread;
    });
    ASSERT_TRUE(AdSandbox::Get().shown().has_value());
    EXPECT_EQ(AdSandbox::Get().shown()->net, c.net);
    // Taken while the ad is still up, so the start counted after the close can only come from the
    // close or what follows it.
    const int routines = c.net == AdNet::Max ? max->loadRoutinesStarted() : lp->loadRoutinesStarted();
    // 5.2 s lets the ad play to its reward, while 1 s cuts it short: the skipped row pays nothing
    // even though its `before` is 1.
    Seconds(c.early ? 1 : 5.2);
    AdSandbox::Get().Close(c.early);
    Seconds(0.2);
    // The close alone starts a new load, whatever the reward does.
    EXPECT_EQ((c.net == AdNet::Max ? max->loadRoutinesStarted() : lp->loadRoutinesStarted()), routines + 1);
    if (c.after > 0) {
      // At 0.2 s after the close a late reward is still outstanding, yet the new load has already
      // started, so loading does not wait for the reward.
      EXPECT_EQ(paid, 0);  // not yet: it pays late
    }
    Seconds(1);
    EXPECT_EQ(paid, c.paid);
    EXPECT_TRUE(onMain);
    // Without a reward the callback stays pending (the facade's rule), it does not run.
    EXPECT_EQ(static_cast<bool>(AddsCalling::Reward), c.paid == 0);
    Seconds(2);
    // A duplicate or late reward must not cause a third request.
    EXPECT_EQ(Requests(c.net, AdFormat::Rewarded), 2);  // the first load and the one after the close
  }
}

TEST_F(AdapterFixture, EventsRaisedOnTheWorkerReachTheAdaptersOnTheMainThreadOnly) {
  BuildStarted();
  // Confirms that the events really were raised off the main thread; without that the logs below
  // would say nothing about the hand-over.
  EXPECT_TRUE(MaxSdk::LastEventCameFromWorker());
  EXPECT_TRUE(IronSource::LastEventCameFromWorker());
  // What the adapters did with them: the main thread's own records.
  ASSERT_FALSE(max->eventLog().events().empty());
  EXPECT_EQ(max->eventLog().events().front(), "SdkInitialized");
  ASSERT_FALSE(lp->eventLog().events().empty());
  EXPECT_EQ(lp->eventLog().events().front(), "SdkInitializationCompleted");
}

// [SECTION] a whole run

std::vector<std::string> PlaySession(AdapterFixture& f, uint64_t seed) {
  // Both runs begin from a rebuilt fixture, so only the seed can influence the sequence and not
  // what an earlier run left behind.
  f.TearDown();
  f.SetUp();
  SandboxOptions o = DefaultSandboxOptions();
  o.seed = seed;
  // Each network serves about half of its requests, so a run meets successes, failovers and
  // requests that neither network fills.
  for (NetworkOptions* n : {&o.max, &o.levelplay})
    for (AdFormat fm : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner}) n->Of(fm).fill = 0.5;
  AdSandbox::Get().Configure(o);
  // Set to the same value for both runs before the ads object exists, so a count carried over
  // cannot make them differ.
  AddIds::AdsMissCount = 0;
  f.Build(Adds::BannerType::TopBanner);
  Seconds(6);
  f.facade->ShowBanner();
  // A round takes 3 + 7 = 10 s, so with the first 6 s the session covers 86 s and eight
  // full-screen requests.
  for (int i = 0; i < 8; ++i) {
    Seconds(3);
    f.facade->ShowAds();
    Seconds(7);
  }
  // The sandbox history comes first, then each adapter's log as a block. Order is kept within a
  // block, but the result does not show how the three interleave.
  std::vector<std::string> out = AdSandbox::Get().History();
  for (auto& e : f.max->eventLog().events()) out.push_back("max: " + e);
  for (auto& e : f.lp->eventLog().events()) out.push_back("levelplay: " + e);
  out.push_back("last: " + f.facade->lastRequest() + " " + f.facade->lastOutcome());
  return out;
}

TEST_F(AdapterFixture, ASeededRunGivesTheSameEventSequenceTwice) {
  auto a = PlaySession(*this, 11);
  auto b = PlaySession(*this, 11);
  // Guards the comparison below, which two empty or nearly empty sequences would also pass.
  EXPECT_GT(a.size(), 30u);
  EXPECT_EQ(a, b);
  // Both networks served at 50%, and some request found neither.
  auto has = [&](const std::string& part) {
    // Matches on part of a line, so the checks do not depend on the rest of an entry's wording.
    return std::any_of(a.begin(), a.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(has("max interstitial Displayed"));
  EXPECT_TRUE(has("levelplay interstitial Displayed"));
  EXPECT_TRUE(has("LoadFailed"));
}

}  // namespace
}  // namespace adaptertest
