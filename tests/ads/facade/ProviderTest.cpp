// The remote ad configuration, served by a local HTTP server: the documents applied in order,
// and every way a download can go wrong ending the step with the built-in values in force.
#include <fstream>
#include <iterator>

#include "AdsTestSupport.h"
#include "platform/core/TimeLimit.h"

namespace adstest {
namespace {

struct Provider : AdsFixture {
  std::string bannerId, interId, rvId, appKey;  // the built-in identifiers

  void SetUp() override {
    withProvider = true;
    providerTimeout = 2.0f;
    AddIds::SetJsonLinkOverride(std::string());  // no download in the base launch
    AdsFixture::SetUp();
    bannerId = AddIds::AppLovinBannerId;
    interId = AddIds::AppLovinInterstitialId;
    rvId = AddIds::AppLovinRVId;
    appKey = AddIds::LevelPlayAppkey;
  }
  void TearDown() override {
    AddIds::SetJsonLinkOverride(std::nullopt);
    AdsFixture::TearDown();
  }

  // A launch whose provider downloads from `url`; steps until the step is over or `seconds`
  // of real time have passed.
  // The step always ends (its time-out is 10 s of real time), so wait for it on the wall clock: a
  // frame budget made the tests fail on a busy machine before the local answer arrived.
  void LaunchFrom(const std::string& url) {
    AddIds::SetJsonLinkOverride(url);
    Launch();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!AdsProvider::Is_JsonLoaded && std::chrono::steady_clock::now() < giveUp) {
      Step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  void ExpectBuiltIns() {
    EXPECT_EQ(AddIds::AppLovinBannerId, bannerId);
    EXPECT_EQ(AddIds::AppLovinInterstitialId, interId);
    EXPECT_EQ(AddIds::AppLovinRVId, rvId);
    EXPECT_EQ(AddIds::LevelPlayAppkey, appKey);
    EXPECT_EQ(AddIds::AdsMissCount, 1);
    EXPECT_EQ(adds().DisableAds, Adds::Status::No);
    EXPECT_EQ(adds().PrefKey, Adds::AdPrefKey::IronSource);
    EXPECT_FALSE(AdsProvider::IdsMatched);
    EXPECT_EQ(Count("AppLovin.LoadAds") + Count("LevelPlay.LoadAds"), 0);
  }

  std::string Entry(const std::string& members) { return R"({"Android": [{)" + members + "}]}"; }
};

TEST_F(Provider, OnlyDisableAdsYesHidesEverythingAndReloadsBothNetworks) {
  DocServer s(DocServer::Json(Entry(R"("Disable_Ads": "yes")")));
  LaunchFrom(s.url());
  ASSERT_TRUE(AdsProvider::Is_JsonLoaded);
  EXPECT_EQ(adds().DisableAds, Adds::Status::Yes);
  EXPECT_EQ(Count("inhouse.hideAll"), 1);
  EXPECT_FALSE(AdsProvider::IdsMatched);
  EXPECT_EQ(Calls().back(), "LevelPlay.LoadAds");
  EXPECT_EQ(Count("AppLovin.LoadAds"), 1);
  EXPECT_EQ(AddIds::AdsMissCount, 0);  // no miss count member
  EXPECT_EQ(AddIds::AppLovinInterstitialId, interId);
  // No interstitial for the rest of the run; rewarded still runs.
  eng::SettingsStore::SetInt("Show_Ads", 1);
  Calls().clear();
  facade().ShowAds();
  facade().ShowBanner();
  EXPECT_TRUE(Calls().empty());
  facade().ShowRewardedAds();
  EXPECT_EQ(Count("analytics ad_reward"), 1);
}

TEST_F(Provider, BuiltInIdentifiersInAnotherOrderCountAsMatched) {
  DocServer s(DocServer::Json(Entry("\"AppLovinInterstitialId\": \"" + bannerId + "\", \"AppLovinBannerId\": \"" +
                                    appKey + "\", \"AppLovinRVId\": \"" + interId + "\", \"IronSourceAppKey\": \"" +
                                    rvId + "\", \"ad_miss_count\": \"2\"")));
  LaunchFrom(s.url());
  ASSERT_TRUE(AdsProvider::Is_JsonLoaded);
  EXPECT_TRUE(AdsProvider::IdsMatched);
  EXPECT_EQ(Count("AppLovin.LoadAds") + Count("LevelPlay.LoadAds"), 0);
  EXPECT_TRUE(Logged(infos, "Matched True"));
  EXPECT_EQ(AddIds::AdsMissCount, 2);
}

TEST_F(Provider, ANewInterstitialIdReplacesTheBuiltInOneAndReloads) {
  DocServer s(DocServer::Json(Entry("\"AppLovinInterstitialId\": \"00000000deadbeef\", \"AppLovinBannerId\": \"" +
                                    bannerId + "\", \"AppLovinRVId\": \"" + rvId + "\", \"IronSourceAppKey\": \"" +
                                    appKey + "\"")));
  LaunchFrom(s.url());
  EXPECT_EQ(AddIds::AppLovinInterstitialId, "00000000deadbeef");
  EXPECT_FALSE(AdsProvider::IdsMatched);
  EXPECT_TRUE(Logged(infos, "Matched False"));
  EXPECT_EQ(Count("AppLovin.LoadAds"), 1);
  EXPECT_EQ(Count("LevelPlay.LoadAds"), 1);
}

TEST_F(Provider, AnEmptyBannerIdEmptiesItAndAnAbsentOneKeepsIt) {
  DocServer s(DocServer::Json(Entry(R"("AppLovinBannerId": "", "ad_provider": "MAX", "ad_provider_Banner": "is",
                                      "Ads_Percentage": "50", "Disable_Inhouse_Ads": "YES")")));
  LaunchFrom(s.url());
  EXPECT_EQ(AddIds::AppLovinBannerId, "");
  EXPECT_EQ(AddIds::AppLovinRVId, rvId);
  EXPECT_EQ(adds().PrefKey, Adds::AdPrefKey::Max);
  EXPECT_EQ(adds().BannerPrefKey, Adds::AdPrefKey::IronSource);
  EXPECT_EQ(adds().Ads, Adds::AdsPercentage::P50);
  EXPECT_EQ(adds().DisableInhouse, Adds::Status::Yes);
  EXPECT_EQ(adds().DisableAds, Adds::Status::No);
}

TEST_F(Provider, PercentTextsOtherThanFiftyGiveFullRate) {
  for (const char* text : {"50%", "0.5"}) {
    DocServer s(DocServer::Json(Entry(std::string("\"Ads_Percentage\": \"") + text + "\"")));
    LaunchFrom(s.url());
    ASSERT_TRUE(AdsProvider::Is_JsonLoaded) << text;
    EXPECT_EQ(adds().Ads, Adds::AdsPercentage::P100) << text;
  }
}

TEST_F(Provider, SeveralEntriesLastValuesStandFirstIdentifiersCompared) {
  DocServer s(DocServer::Json(R"({"Android": [{"ad_provider": "max", "ad_miss_count": "3"},
                                              {"ad_provider": "is", "ad_miss_count": "4"}]})"));
  LaunchFrom(s.url());
  EXPECT_EQ(adds().PrefKey, Adds::AdPrefKey::IronSource);
  EXPECT_EQ(AddIds::AdsMissCount, 4);
  EXPECT_FALSE(AdsProvider::IdsMatched);
}

TEST_F(Provider, BadDocumentsKeepTheBuiltInValuesWithAnErrorLine) {
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"not JSON", "<html>moved</html>"},
      {"no Android list", R"({"iOS": [{"Disable_Ads": "yes"}]})"},
      {"empty Android list", R"({"Android": []})"},
      {"Android not a list", R"({"Android": {"Disable_Ads": "yes"}})"},
      {"entries not objects", R"({"Android": ["yes", 5]})"},
      {"root a list", R"([{"Disable_Ads": "yes"}])"},
  };
  for (const Case& c : cases) {
    errors.clear();
    DocServer s(DocServer::Json(c.body));
    LaunchFrom(s.url());
    ASSERT_TRUE(AdsProvider::Is_JsonLoaded) << c.name;
    ExpectBuiltIns();
    EXPECT_FALSE(errors.empty()) << c.name;
  }
}

TEST_F(Provider, NumbersAndBooleansInPlaceOfTextsAreIgnored) {
  DocServer s(DocServer::Json(Entry(R"("Disable_Ads": true, "ad_miss_count": 0, "AppLovinRVId": 12345,
                                      "ad_provider": "max")")));
  LaunchFrom(s.url());
  ASSERT_TRUE(AdsProvider::Is_JsonLoaded);
  EXPECT_EQ(adds().DisableAds, Adds::Status::No);
  EXPECT_EQ(AddIds::AdsMissCount, 1);  // the built-in count, not 0
  EXPECT_EQ(AddIds::AppLovinRVId, rvId);
  EXPECT_EQ(adds().PrefKey, Adds::AdPrefKey::Max);  // the good member still applies
  EXPECT_EQ(errors.size(), 3u);
}

TEST_F(Provider, FailedRequestsEndTheStepWithTheBuiltInValues) {
  struct Case {
    const char* name;
    DocServer::Handler h;
  } cases[] = {
      {"HTTP 500", [](const httplib::Request&, httplib::Response& r) { r.status = 500; }},
      {"HTTP 404", [](const httplib::Request&, httplib::Response& r) { r.status = 404; }},
      {"truncated", [](const httplib::Request&, httplib::Response& r) {
         r.set_content_provider(
             1000, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
               if (offset > 0) return false;  // the connection drops after the first part
               std::string part = R"({"Android": [{"Disable_Ads": "yes")";
               sink.write(part.data(), part.size());
               return true;
             });
       }},
  };
  for (const Case& c : cases) {
    errors.clear();
    DocServer s(c.h);
    LaunchFrom(s.url());
    ASSERT_TRUE(AdsProvider::Is_JsonLoaded) << c.name;
    ExpectBuiltIns();
    EXPECT_EQ(errors.size(), 1u) << c.name;
  }
}

TEST_F(Provider, ARefusedConnectionEndsTheStep) {
  std::string url;
  {
    DocServer s(DocServer::Json("{}"));
    url = s.url();
  }  // nothing listens there now
  LaunchFrom(url);
  ASSERT_TRUE(AdsProvider::Is_JsonLoaded);
  ExpectBuiltIns();
}

// The wall clock as the time-out tests steer it: it moves only when they move it.
double steeredWall = 0;
double SteeredWall() { return steeredWall; }
struct SteeredWallClock {
  SteeredWallClock() {
    steeredWall = 1000;
    eng::TimeLimit::SetWallSource(&SteeredWall);
  }
  ~SteeredWallClock() { eng::TimeLimit::SetWallSource(nullptr); }
};

// The time-out is 20 s here so that the transfer's own limit (the machine's wall clock) cannot
// end the stalled request while a slow run steps its frames.
constexpr float kLongTimeout = 20.0f;

TEST_F(Provider, AServerThatNeverAnswersIsGivenUpOnceBothClocksPassTheTimeOut) {
  struct Case {
    const char* name;
    bool gameClockFirst;  // which clock passes the limit while the other is just inside it
  } cases[] = {{"game clock first (headless frames)", true}, {"wall clock first (slow frames)", false}};
  providerTimeout = kLongTimeout;
  for (const Case& c : cases) {
    SteeredWallClock wall;
    errors.clear();
    DocServer s(DocServer::Json(Entry(R"("Disable_Ads": "yes")")), /*stall=*/true);
    AddIds::SetJsonLinkOverride(s.url());
    Launch();
    if (c.gameClockFirst) {
      Real(20.1);
      steeredWall += 19.9;
      Step(1);
    } else {
      steeredWall += 20.1;
      Real(19.9);
    }
    EXPECT_FALSE(AdsProvider::Is_JsonLoaded) << c.name;
    if (c.gameClockFirst) {
      steeredWall += 0.2;
      Step(1);
    } else {
      Real(0.2);
    }
    EXPECT_TRUE(AdsProvider::Is_JsonLoaded) << c.name;
    ExpectBuiltIns();
    EXPECT_TRUE(Logged(errors, "gave no answer in time")) << c.name;
  }
}

TEST_F(Provider, AnAnswerLateOnTheGamesClockButInTimeOnTheWallClockApplies) {
  SteeredWallClock wall;
  providerTimeout = kLongTimeout;
  DocServer s(DocServer::Json(Entry(R"("Disable_Ads": "yes")")), /*stall=*/true);
  AddIds::SetJsonLinkOverride(s.url());
  Launch();
  Real(25);  // headless frames far ahead of a clock that has not moved
  EXPECT_FALSE(AdsProvider::Is_JsonLoaded);
  s.Release();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!AdsProvider::Is_JsonLoaded && std::chrono::steady_clock::now() < giveUp) {
    Step(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(AdsProvider::Is_JsonLoaded);
  EXPECT_EQ(adds().DisableAds, Adds::Status::Yes);
  EXPECT_FALSE(Logged(errors, "gave no answer in time"));
}

TEST_F(Provider, WithoutALinkNothingIsFetchedAndTheFlagStaysDown) {
  AddIds::SetJsonLinkOverride(std::string());
  Launch();
  Real(1);
  EXPECT_FALSE(AdsProvider::Is_JsonLoaded);
  ExpectBuiltIns();
}

TEST_F(Provider, ThePackagedDocumentApplies) {
  AddIds::LoadFile(std::string(VOSTREL_ASSETS) + "/config/ads.json");
  std::ifstream in(std::string(VOSTREL_ASSETS) + "/config/AdIds.json");
  std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DocServer s(DocServer::Json(body));
  AddIds::SetJsonLinkOverride(s.url());
  eng::Engine::Shutdown();
  // Launch resets to the built-in values: load the packaged ones again inside it.
  Launch([](Adds&) { AddIds::LoadFile(std::string(VOSTREL_ASSETS) + "/config/ads.json"); });
  for (int i = 0; i < 60 && !AdsProvider::Is_JsonLoaded; ++i) {
    Step(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(AdsProvider::Is_JsonLoaded);
  EXPECT_TRUE(AdsProvider::IdsMatched);
  EXPECT_EQ(AddIds::AdsMissCount, 0);
  EXPECT_EQ(adds().PrefKey, Adds::AdPrefKey::Max);
}

}  // namespace
}  // namespace adstest
