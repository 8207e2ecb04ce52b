// The ad sandbox as the stand-ins see it: loads, fills and failures in time, show errors, reward
// timing, the worker thread, the app pause of a full-screen ad, banners and repeatable runs.
#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>

#include "SandboxTestSupport.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/AllocationCount.h"
#include "platform/core/GameObject.h"
#include "platform/sdk/adsandbox/AdSandboxView.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace sdktest {
namespace {

namespace cb = MaxSdkCallbacks;

// [SECTION] options

TEST(AdSandboxOptions, BadMembersKeepTheirDefaultsAndSaySo) {
  // Each bad document has a single fault, so exactly one problem is expected, and its text must
  // contain this part, mostly the member's dotted path.
  struct Case {
    const char* json;
    const char* problemPart;  // "" when the document is fine
  } cases[] = {
      {R"({"max": {"interstitial": {"fill": 0.5}}})", ""},
      {R"({"max": {"interstitial": {"fill": 1.5}}})", "max.interstitial.fill"},
      {R"({"max": {"interstitial": {"fill": "half"}}})", "max.interstitial.fill"},
      {R"({"levelplay": {"rewarded": {"loadLatencyMin": -1}}})", "levelplay.rewarded.loadLatencyMin"},
      {R"({"workerThread": "yes"})", "workerThread"},
      {R"({"max": []})", "max must be an object"},
      {R"({"levelplay": {"networks": ["a", 3]}})", "levelplay.networks"},
      {R"({"seed": -4})", "seed"},
      {R"([1, 2])", "must be an object"},
  };
  const SandboxOptions d = DefaultSandboxOptions();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::vector<std::string> problems;
    SandboxOptions o = SandboxOptionsFromJson(nlohmann::json::parse(c.json), problems);
    // The good document must have its value taken over, so it is checked against 0.5 and not
    // against the defaults.
    if (std::string(c.problemPart).empty()) {
      EXPECT_TRUE(problems.empty());
      EXPECT_DOUBLE_EQ(o.max.interstitial.fill, 0.5);
      continue;
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(c.problemPart), std::string::npos) << problems[0];
    // The same five members are compared whichever one was bad, so a fault must neither get in nor
    // disturb its neighbours. A value out of range is not clamped: a fill of 1.5 gives the
    // default, not 1.
    EXPECT_DOUBLE_EQ(o.max.interstitial.fill, d.max.interstitial.fill);
    EXPECT_DOUBLE_EQ(o.levelplay.rewarded.loadLatencyMin, d.levelplay.rewarded.loadLatencyMin);
    EXPECT_EQ(o.workerThread, d.workerThread);
    EXPECT_EQ(o.levelplay.networks, d.levelplay.networks);
    EXPECT_EQ(o.seed, d.seed);
  }
}

TEST(AdSandboxOptions, OverridesSetNestedMembersAndBareWordsAreText) {
  nlohmann::json doc = nlohmann::json::parse(R"({"max": {"interstitial": {"fill": 0.9, "loadFailure": 0.1}}})");
  std::string err;
  // Overrides are applied one after another to the same document. The part before the equals sign
  // is a dotted path, whose missing objects are created, as for levelplay.banner. The value keeps
  // its JSON type where it has one: 0.25 becomes a number, false a boolean, and "plain words"
  // stays text.
  ASSERT_TRUE(ApplySandboxOverride(doc, "max.interstitial.fill=0.25", err));
  ASSERT_TRUE(ApplySandboxOverride(doc, "levelplay.banner.fill=0", err));
  ASSERT_TRUE(ApplySandboxOverride(doc, "workerThread=false", err));
  ASSERT_TRUE(ApplySandboxOverride(doc, "label=plain words", err));
  EXPECT_EQ(doc["max"]["interstitial"]["fill"], 0.25);
  EXPECT_EQ(doc["max"]["interstitial"]["loadFailure"], 0.1);  // siblings stay
  EXPECT_EQ(doc["levelplay"]["banner"]["fill"], 0);
  EXPECT_EQ(doc["workerThread"], false);
  EXPECT_EQ(doc["label"], "plain words");
  // Refused are a text without an equals sign, a path with an empty part in it and an empty path.
  EXPECT_FALSE(ApplySandboxOverride(doc, "no-equals", err));
  EXPECT_FALSE(ApplySandboxOverride(doc, "max..fill=1", err));
  EXPECT_FALSE(ApplySandboxOverride(doc, "=1", err));
}

// Since a bad member falls back to its default and the run goes on, this test is what makes a
// wrong value in the packaged file show up as a failure.
TEST(AdSandboxOptions, ThePackagedFileReadsWithoutProblems) {
  nlohmann::json j = nlohmann::json::parse(std::ifstream(std::string(VOSTREL_ASSETS) + "/config/adsandbox.json"));
  std::vector<std::string> problems;
  SandboxOptionsFromJson(j, problems);
  EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0]);
}

// [SECTION] loads

TEST_F(SandboxFixture, ALoadIsReadyOnlyOnceItsLatencyHasPassed) {
  SandboxOptions o = Certain();
  // Equal limits pin the latency to exactly 1 s, so the checks at 0.95 s and 1.05 s lie on either
  // side of it.
  o.max.interstitial.loadLatencyMin = o.max.interstitial.loadLatencyMax = 1.0;
  Use(o);
  StartMax();
  std::vector<std::string> loaded;
  cb::Interstitial::OnAdLoadedEvent.Subscribe([&](std::string unit, MaxSdkBase::AdInfo info) {
    loaded.push_back(unit + " " + info.networkName);
  });
  MaxSdk::LoadInterstitial("inter");
  Seconds(0.95);
  EXPECT_FALSE(MaxSdk::IsInterstitialReady("inter"));
  EXPECT_TRUE(loaded.empty());
  Seconds(0.1);
  EXPECT_TRUE(MaxSdk::IsInterstitialReady("inter"));
  ASSERT_EQ(loaded.size(), 1u);
  // A match at position 0 means the text starts with the unit's name. The network name after it is
  // left open.
  EXPECT_EQ(loaded[0].rfind("inter ", 0), 0u);
  EXPECT_FALSE(MaxSdk::IsRewardedAdReady("inter"));  // formats keep their own units
}

TEST_F(SandboxFixture, NoFillAndNetworkErrorsComeAsLoadFailures) {
  struct Case {
    double fill, failure;
    // With fill and failure both at 1 the expected code is the network error, so a failed load
    // wins over a certain fill.
    int code;
  } cases[] = {{0, 0, adcode::kNoFill}, {1, 1, adcode::kNetwork}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SandboxOptions o = Certain();
    o.max.rewarded.fill = c.fill;
    o.max.rewarded.loadFailure = c.failure;
    Use(o);
    // Both rounds use the unit "rv", and the single request and single code expected below hold in
    // the second round only if nothing is left over from the first.
    MaxSdk::ResetForTests();
    StartMax();
    std::vector<int> codes;
    cb::Rewarded::OnAdLoadFailedEvent.Subscribe([&](std::string, MaxSdkBase::ErrorInfo e) { codes.push_back(e.Code); });
    MaxSdk::LoadRewardedAd("rv");
    MaxSdk::LoadRewardedAd("rv");  // a second load of a busy unit is ignored
    Seconds(0.6);
    EXPECT_EQ(codes, std::vector<int>{c.code});
    EXPECT_FALSE(MaxSdk::IsRewardedAdReady("rv"));
    auto units = AdSandbox::Get().Units(AdNet::Max);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].requests, 1);
    EXPECT_EQ(units[0].fills, 0);
  }
}

TEST_F(SandboxFixture, EventsAreRaisedOnTheWorkerAndHandledOnTheMainThread) {
  StartMax();
  std::vector<bool> onMain;
  // Taking any arguments lets one handler subscribe to events with different signatures. It notes
  // the thread it runs on, not the one that raised the event.
  auto record = [&](auto&&...) { onMain.push_back(std::this_thread::get_id() == mainThread); };
  cb::Interstitial::OnAdLoadedEvent.Subscribe(record);
  cb::Interstitial::OnAdDisplayedEvent.Subscribe(record);
  cb::Interstitial::OnAdHiddenEvent.Subscribe(record);
  IronSourceRewardedVideoEvents::onAdAvailableEvent.Subscribe(record);
  MaxSdk::LoadInterstitial("inter");
  IronSource::Agent()->init("abc");
  Seconds(0.3);
  IronSource::Agent()->loadRewardedVideo();
  Seconds(0.6);
  // These two show that the events were raised on the worker. The thread ids recorded by the
  // handlers show the other half, that they were handled on the main thread.
  EXPECT_TRUE(MaxSdk::LastEventCameFromWorker());
  EXPECT_TRUE(IronSource::LastEventCameFromWorker());
  MaxSdk::ShowInterstitial("inter");
  Frames(2);
  AdSandbox::Get().Close(false);
  Frames(2);
  // Four events: loaded, displayed and hidden from the interstitial, and available from the
  // rewarded video. A missing one would otherwise go unnoticed by the loop.
  ASSERT_EQ(onMain.size(), 4u);
  for (bool b : onMain) EXPECT_TRUE(b);
}

// [SECTION] shows

TEST_F(SandboxFixture, ShowingWhatIsNotReadyOrWhileAnotherAdIsUpFails) {
  StartMax();
  std::vector<std::string> failures;
  cb::Interstitial::OnAdDisplayFailedEvent.Subscribe([&](std::string u, MaxSdkBase::ErrorInfo e, MaxSdkBase::AdInfo) {
    failures.push_back(u + ":" + std::to_string(e.Code));
  });
  cb::Rewarded::OnAdDisplayFailedEvent.Subscribe([&](std::string u, MaxSdkBase::ErrorInfo e, MaxSdkBase::AdInfo) {
    failures.push_back(u + ":" + std::to_string(e.Code));
  });
  // Nothing has been loaded yet, so this show must fail as not ready.
  MaxSdk::ShowInterstitial("inter");
  Frames(1);
  EXPECT_EQ(failures, std::vector<std::string>{"inter:" + std::to_string(adcode::kNotReady)});
  MaxSdk::LoadInterstitial("inter");
  MaxSdk::LoadRewardedAd("rv");
  Seconds(0.6);
  // Both are ready and asked for in the same frame. The first takes the screen at once, so the
  // second is refused without a frame passing in between.
  MaxSdk::ShowInterstitial("inter");
  MaxSdk::ShowRewardedAd("rv");
  Frames(1);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[1], "rv:" + std::to_string(adcode::kAlreadyShowing));
  EXPECT_TRUE(MaxSdk::IsRewardedAdReady("rv"));  // the refused ad stays ready
  EXPECT_FALSE(MaxSdk::IsInterstitialReady("inter"));  // the shown one is used up
}

TEST_F(SandboxFixture, RewardComesBeforeTheCloseAfterItTwiceOrNever) {
  struct Case {
    const char* name;
    // These are chances, set to 0 or 1 here so that the outcome does not depend on the draw.
    double before, after, duplicate;
    bool early;
    std::vector<std::string> order;
  } cases[] = {
      {"before", 1, 0, 0, false, {"reward", "hidden"}},
      {"after", 0, 1, 0, false, {"hidden", "reward"}},
      {"never", 0, 0, 0, false, {"hidden"}},
      {"twice", 1, 0, 1, false, {"reward", "reward", "hidden"}},
      {"skipped early", 1, 0, 0, true, {"hidden"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SandboxOptions o = Certain();
    o.max.rewardBeforeClose = c.before;
    o.max.rewardAfterClose = c.after;
    o.max.duplicateReward = c.duplicate;
    Use(o);
    MaxSdk::ResetForTests();
    StartMax();
    std::vector<std::string> order;
    cb::Rewarded::OnAdReceivedRewardEvent.Subscribe([&](auto&&...) { order.push_back("reward"); });
    cb::Rewarded::OnAdHiddenEvent.Subscribe([&](auto&&...) { order.push_back("hidden"); });
    MaxSdk::LoadRewardedAd("rv");
    Seconds(0.6);
    MaxSdk::ShowRewardedAd("rv");
    // An early close comes 1 s into the ad and loses the reward even though its chance is 1. The
    // other cases wait until the ad has run its full length.
    Seconds(c.early ? 1 : o.adLength + 0.1);
    AdSandbox::Get().Close(c.early);
    // Stops 0.1 s short of the late reward, where only the close may have been seen. The 0.2 s
    // further on then passes the mark by 0.1 s.
    Seconds(o.lateRewardDelay - 0.1);
    if (c.after > 0) EXPECT_EQ(order, std::vector<std::string>{"hidden"});  // not yet
    Seconds(0.2);
    EXPECT_EQ(order, c.order);
  }
}

TEST_F(SandboxFixture, HeadlessRunsCloseAFullScreenAdAfterTheConfiguredTime) {
  SandboxOptions o = Certain();
  o.headlessCloseAfter = 3;
  Use(o);
  StartMax();
  MaxSdk::LoadInterstitial("inter");
  Seconds(0.6);
  MaxSdk::ShowInterstitial("inter");
  // With a close set for 3 s, the ad must still be up at 2.9 s and gone by 3.1 s.
  Seconds(2.9);
  EXPECT_TRUE(AdSandbox::Get().shown().has_value());
  Seconds(0.2);
  EXPECT_FALSE(AdSandbox::Get().shown().has_value());
}

// The full-screen panel counts down in whole seconds: its texts change at each second's edge and
// at no other frame, so a shown ad builds no strings (allocates nothing) between the edges.
TEST_F(SandboxFixture, TheFullScreenPanelsCountdownChangesOnlyAtWholeSeconds) {
  SandboxOptions o = Certain();
  o.adLength = 3;
  // Far beyond the 3 s countdown, so that the headless close cannot end the ad while its texts are
  // being checked.
  o.headlessCloseAfter = 60;
  o.max.rewardBeforeClose = 0;  // the reward event (its strings) comes after the close
  o.max.rewardAfterClose = 1;
  Use(o);
  StartMax();
  MaxSdk::LoadRewardedAd("rv");
  Seconds(0.6);
  MaxSdk::ShowRewardedAd("rv");
  Frames(1);
  Transform* panel = AdSandboxView::Root() ? AdSandboxView::Root()->transform()->Find("AdPanel") : nullptr;
  ASSERT_NE(panel, nullptr);
  auto text = [&](const char* name) { return panel->Find(name)->GetComponent<Text>()->text(); };
  GameObject* close = panel->Find("Close")->gameObject();
  // The seconds left are rounded up: 0.98 s into a 3 s ad leaves 2.02 and shows 3, while 1.01 s
  // leaves 1.99 and shows 2. The last second shows 1, never 0, and then the text is emptied.
  EXPECT_EQ(text("Countdown"), "Close in 3");
  EXPECT_EQ(text("Reward"), "Reward in 3 s");
  EXPECT_FALSE(close->activeSelf());
  // The countdown is followed on the real-time clock because game time stands still under a
  // full-screen ad.
  const double opened = AdSandbox::Get().shown()->openedAt;
  // Frames are 1/60 s apart: each stop lands less than a frame past its mark.
  auto until = [&](double elapsed) {
    while (Time::realtimeD - opened < elapsed) Frames(1);
  };
  until(0.2);  // past the revenue event, raised 0.1 s after the show
  // Only frames run between the two counts. The panel's texts are read after the second one, so
  // that strings made by the test itself are not counted.
  const int64_t before = AllocationCount::Total();
  until(0.98);  // still the first second
  EXPECT_EQ(AllocationCount::Total() - before, 0);
  EXPECT_EQ(text("Countdown"), "Close in 3");
  until(1.01);  // just past the edge
  EXPECT_EQ(text("Countdown"), "Close in 2");
  EXPECT_EQ(text("Reward"), "Reward in 2 s");
  // Two more edges go by here, and 0.02 s before the end the ad still cannot be closed.
  until(2.98);
  EXPECT_EQ(text("Countdown"), "Close in 1");
  EXPECT_FALSE(close->activeSelf());
  until(3.01);
  EXPECT_EQ(text("Countdown"), "");
  EXPECT_EQ(text("Reward"), "Reward earned - close to collect");
  EXPECT_TRUE(close->activeSelf());
  EXPECT_EQ(text("Creative/Network"), AdSandbox::Get().shown()->info.networkName);
  AdSandbox::Get().Close(false);
  Frames(1);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
}

// Keeps the pause calls in order, so a test can check their number as well as their values.
struct PauseProbe : Component {
  std::vector<bool> seen;
  void OnApplicationPause(bool p) override { seen.push_back(p); }
};

TEST_F(SandboxFixture, AFullScreenAdPausesTheAppItsTimeAndSoundAsOnAPhone) {
  StartMax();
  auto* probe = GameObject::Create("Probe")->AddComponent<PauseProbe>();
  MaxSdk::LoadInterstitial("inter");
  Seconds(0.6);
  const double before = Time::timeD;
  MaxSdk::ShowInterstitial("inter");
  Seconds(2);
  EXPECT_NEAR(Time::timeD, before, 1e-9);  // game time stood still
  EXPECT_TRUE(AudioListener::pause);
  // One call for the whole two seconds, not one for each frame.
  EXPECT_EQ(probe->seen, std::vector<bool>{true});
  AdSandbox::Get().Close(false);
  Seconds(1);
  // The slack of 0.05 s is three frames of 1/60 s, room for the frames around the close.
  EXPECT_NEAR(Time::timeD - before, 1.0, 0.05);
  EXPECT_FALSE(AudioListener::pause);
  EXPECT_EQ(probe->seen, (std::vector<bool>{true, false}));
}

// [SECTION] banners

TEST_F(SandboxFixture, ABannerIsDrawnOnceLoadedAndShownAndGoesWithDestroy) {
  StartMax();
  MaxSdk::CreateBanner("ban", MaxSdk::BannerPosition::TopCenter);
  MaxSdk::SetBannerWidth("ban", 320);
  // The show is asked for before the banner has loaded. It has to be remembered: nothing is drawn
  // at 0.4 s, and by 0.6 s the banner appears without another call.
  MaxSdk::ShowBanner("ban");
  Seconds(0.4);
  EXPECT_FALSE(AdSandbox::Get().VisibleBanner().has_value());
  Seconds(0.2);
  auto b = AdSandbox::Get().VisibleBanner();
  ASSERT_TRUE(b.has_value());
  EXPECT_FLOAT_EQ(b->spec.widthDp, 320);
  GameObject* strip = GameObject::Find("AdSandboxCanvas/Banner");
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(strip->activeInHierarchy());
  MaxSdk::HideBanner("ban");
  Frames(1);
  EXPECT_FALSE(AdSandbox::Get().VisibleBanner().has_value());
  // Shown again first, so that the destroy in the same frame has a banner to take down and not one
  // already hidden.
  MaxSdk::ShowBanner("ban");
  MaxSdk::DestroyBanner("ban");
  Frames(1);
  EXPECT_EQ(GameObject::Find("AdSandboxCanvas/Banner"), nullptr);  // inactive objects are not found
}

// The drawn panel is made while the game starts its network (boot), hidden, and not in the
// frame the first banner shows; a run that never starts a network makes none of it.
TEST_F(SandboxFixture, TheAdPanelIsBuiltWhenTheNetworkStartsNotWhenTheFirstBannerShows) {
  // A few frames without any network started, to show that running the engine alone does not build
  // the panel.
  Frames(3);
  EXPECT_EQ(AdSandboxView::Root(), nullptr);
  StartMax();
  GameObject* root = AdSandboxView::Root();
  ASSERT_NE(root, nullptr);
  // Looking it up through the root's transform finds the strip although it is inactive, which
  // GameObject::Find would not.
  Transform* strip = root->transform()->Find("Banner");
  ASSERT_NE(strip, nullptr);
  EXPECT_FALSE(strip->gameObject()->activeSelf());
  MaxSdk::CreateBanner("ban", MaxSdk::BannerPosition::TopCenter);
  MaxSdk::ShowBanner("ban");
  Seconds(0.6);
  ASSERT_TRUE(AdSandbox::Get().VisibleBanner().has_value());
  // The same object as before the first banner, so the panel was switched on and not built anew.
  EXPECT_EQ(AdSandboxView::Root(), root);
  EXPECT_TRUE(strip->gameObject()->activeSelf());
}

TEST_F(SandboxFixture, AFailedBannerLoadIsReportedAndDrawsNothing) {
  SandboxOptions o = Certain();
  o.levelplay.banner.fill = 0;
  Use(o);
  int failed = 0;
  // Adds one only when the code is 509, so a failure with another code leaves the count at 0 and
  // fails the test.
  IronSourceBannerEvents::onAdLoadFailedEvent.Subscribe([&](IronSourceError e) { failed += e.getCode() == 509; });
  IronSource::Agent()->init("abc");
  IronSource::Agent()->loadBanner(IronSourceBannerSize::BANNER, IronSourceBannerPosition::TOP);
  Seconds(0.6);
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(AdSandbox::Get().VisibleBanner().has_value());
}

// [SECTION] repeatable runs

std::vector<std::string> Session(uint64_t seed) {
  Engine::Shutdown();  // the clock starts again at 0
  MaxSdk::ResetForTests();
  IronSource::ResetForTests();
  SceneManager::CreateEmptyScene("Test");
  SandboxOptions o = DefaultSandboxOptions();
  o.seed = seed;
  // At a fill of 0.5 each load hangs on the seeded draw. With 0 or 1 the fills would be the same
  // under every seed.
  for (NetworkOptions* n : {&o.max, &o.levelplay})
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner}) n->Of(f).fill = 0.5;
  AdSandbox::Get().Configure(o);
  MaxSdk::SetSdkKey("k");
  MaxSdk::InitializeSdk();
  IronSource::Agent()->init("abc");
  Seconds(1);
  for (int round = 0; round < 6; ++round) {
    MaxSdk::LoadInterstitial("inter");
    MaxSdk::LoadRewardedAd("rv");
    IronSource::Agent()->loadInterstitial();
    IronSource::Agent()->loadRewardedVideo();
    Seconds(2.6);
    // One full-screen ad can be up at a time, so the interstitial gets its turn only when no
    // rewarded ad is ready. The draws thus also decide which ad is shown.
    if (MaxSdk::IsRewardedAdReady("rv")) MaxSdk::ShowRewardedAd("rv");
    else if (IronSource::Agent()->isInterstitialReady()) IronSource::Agent()->showInterstitial();
    Seconds(7);
  }
  return AdSandbox::Get().History();
}

TEST_F(SandboxFixture, TheSameSeedGivesTheSameEventsAndAnotherSeedOthers) {
  auto a = Session(7);
  auto b = Session(7);
  auto c = Session(8);
  // Two empty histories would be equal as well, so the comparison counts only once enough has
  // happened.
  EXPECT_GT(a.size(), 20u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

// Keeps, in their order, the history lines that hold the network's name between two spaces, so a
// name that is merely part of a longer word does not match.
std::vector<std::string> OneNetwork(const std::vector<std::string>& history, const std::string& net) {
  std::vector<std::string> out;
  for (auto& l : history)
    if (l.find(" " + net + " ") != std::string::npos) out.push_back(l);
  return out;
}

TEST_F(SandboxFixture, TheOrderInWhichTheGameAsksTheNetworksChangesNeitherNetwork) {
  // Both runs use the same seed and the same steps. They differ only in which network is asked
  // first within a frame.
  auto run = [&](bool maxFirst) {
    Engine::Shutdown();
    MaxSdk::ResetForTests();
    IronSource::ResetForTests();
    SceneManager::CreateEmptyScene("Test");
    SandboxOptions o = DefaultSandboxOptions();
    o.seed = 3;
    o.max.interstitial.fill = o.levelplay.interstitial.fill = 0.5;
    AdSandbox::Get().Configure(o);
    MaxSdk::SetSdkKey("k");
    MaxSdk::InitializeSdk();
    IronSource::Agent()->init("abc");
    Seconds(1);
    for (int i = 0; i < 10; ++i) {
      // If the networks shared one sequence of draws, the first to ask would take the draw meant
      // for the other, and swapping the calls would change the fills of both.
      if (maxFirst) MaxSdk::LoadInterstitial("inter");
      IronSource::Agent()->loadInterstitial();
      if (!maxFirst) MaxSdk::LoadInterstitial("inter");
      Seconds(2.5);
      if (MaxSdk::IsInterstitialReady("inter")) MaxSdk::ShowInterstitial("inter");
      Seconds(7);
      if (IronSource::Agent()->isInterstitialReady()) IronSource::Agent()->showInterstitial();
      Seconds(7);
    }
    return AdSandbox::Get().History();
  };
  auto a = run(true), b = run(false);
  // Compared network by network, because the swapped calls may change how the lines of the two are
  // interleaved in the full history.
  EXPECT_EQ(OneNetwork(a, "max"), OneNetwork(b, "max"));
  EXPECT_EQ(OneNetwork(a, "levelplay"), OneNetwork(b, "levelplay"));
  EXPECT_GT(OneNetwork(a, "max").size(), 10u);
}

}  // namespace
}  // namespace sdktest
