// The configuration values and their setters, the built-in identifiers, the device type, the
// account keys and the single-instance base.
#include <fstream>

#include "AdsTestSupport.h"
#include "ads/mediation/AppstoreHandler.h"
#include "ads/mediation/DeviceTypeChecker.h"
#include "ads/mediation/SdkKeyManager.h"
#include "platform/core/Find.h"

namespace adstest {
namespace {

using BT = Adds::BannerType;
using PK = Adds::AdPrefKey;
using ST = Adds::Status;

// The text has to match to the character: a space, a leading zero or a percent sign gives the full
// rate, and so does the empty text.
TEST_F(AdsFixture, HalfRateOnlyForExactlyFifty) {
  struct Case {
    const char* text;
    Adds::AdsPercentage want;
  } cases[] = {{"50", Adds::AdsPercentage::P50},  {"50 ", Adds::AdsPercentage::P100},
               {"050", Adds::AdsPercentage::P100}, {"", Adds::AdsPercentage::P100},
               {"50%", Adds::AdsPercentage::P100}, {"0.5", Adds::AdsPercentage::P100},
               {" 50", Adds::AdsPercentage::P100}};
  for (const Case& c : cases) {
    // Each case starts from the value it must not end with. "050" starts at P50 and has to reach
    // P100, so a setter that merely kept the old value on unknown text would fail.
    adds().Ads = Adds::AdsPercentage::P50;
    if (std::string(c.text) == "50") adds().Ads = Adds::AdsPercentage::P100;  // a real change
    adds().SetAdsPercentage(c.text);
    EXPECT_EQ(adds().Ads, c.want) << "\"" << c.text << "\"";
  }
}

// Case is ignored but spaces are not trimmed, so " max" is an unknown name. "admob" is tried from
// both starting values, because from Max alone a fallback to Max would look the same as keeping
// the old value. Empty text logs no error.
TEST_F(AdsFixture, ProviderNamesInAnyCaseAndUnknownOnesKeepTheOldValue) {
  struct Case {
    const char* text;
    PK before, want;
    bool error;
  } cases[] = {
      {"IS", PK::Max, PK::IronSource, false},         {"ironSource", PK::Max, PK::IronSource, false},
      {"AppLovin", PK::IronSource, PK::Max, false},   {"MAX", PK::IronSource, PK::Max, false},
      {"admob", PK::Max, PK::Max, true},              {"admob", PK::IronSource, PK::IronSource, true},
      {"", PK::Max, PK::Max, false},                  {" max", PK::IronSource, PK::IronSource, true},
  };
  for (const Case& c : cases) {
    errors.clear();
    adds().PrefKey = c.before;
    adds().SetPreference(c.text);
    EXPECT_EQ(adds().PrefKey, c.want) << c.text;
    EXPECT_EQ(errors.size(), c.error ? 1u : 0u) << c.text;
    if (c.error) {
      EXPECT_EQ(errors.at(0), "NO AD PREF KEY FOUND");
    }

    // The banner preference follows the same table but has its own field and its own error text;
    // the lines are cleared again so that the count belongs to this setter alone.
    errors.clear();
    adds().BannerPrefKey = c.before;
    adds().SetBannerPreference(c.text);
    EXPECT_EQ(adds().BannerPrefKey, c.want) << c.text;
    EXPECT_EQ(errors.size(), c.error ? 1u : 0u) << c.text;
    if (c.error) {
      EXPECT_EQ(errors.at(0), "NO AD PREF KEY FOUND FOR RUSSIA");
    }
  }
}

// Only the whole word counts: "Y" and "yes please" leave ads on, and setting the status to No
// makes no outward call.
TEST_F(AdsFixture, AdsSwitchedOffByYesInAnyCaseHidesEveryAdAtOnce) {
  for (const char* text : {"no", "", "yes please", "Y"}) {
    Calls().clear();
    adds().SetAdsStatus(text);
    EXPECT_EQ(adds().DisableAds, ST::No) << text;
    EXPECT_TRUE(Calls().empty()) << text;
  }
  // The last round of the loop left the call list empty, so the counts of exactly one below all
  // come from this call.
  adds().SetAdsStatus("YES");
  EXPECT_EQ(adds().DisableAds, ST::Yes);
  // Both network banners, the in-house banners, the native panel and every placement.
  for (const char* c : {"AppLovin.HideBanner", "LevelPlay.HideBanner", "inhouse.hide TopBanner",
                        "inhouse.hide SmartBanner", "inhouse.hide Native", "inhouse.hideAll"})
    EXPECT_EQ(Count(c), 1) << c;
}

TEST_F(AdsFixture, InHouseSwitchedOffHidesNothing) {
  adds().SetInhouseAdsStatus("Yes");
  EXPECT_EQ(adds().DisableInhouse, ST::Yes);
  EXPECT_TRUE(Calls().empty());
  adds().SetInhouseAdsStatus("nope");
  EXPECT_EQ(adds().DisableInhouse, ST::No);
}

// The fixture's Adds is already in charge, so the later one has to give way, whatever its own
// settings are. The frame in between lets the duplicate go, and the search by name shows that its
// whole object went, not just the component.
TEST_F(AdsFixture, ASecondAddsDestroysItsOwnObjectAndTheFirstStaysInCharge) {
  Adds* first = Adds::Instance();
  eng::GameObject* dup = eng::GameObject::Create("LaterAds");
  dup->AddComponent<Adds>()->Banner = BT::SmartBanner;
  Step(1);
  EXPECT_EQ(Adds::Instance(), first);
  EXPECT_EQ(eng::GameObject::Find("LaterAds"), nullptr);
  EXPECT_TRUE(first->HaveMemory());
}

// The device reports 1024 MB where the 4 GB class asks for 4500, and HaveMemory still answers
// true. The override comes before Launch so that the new Adds starts with it.
TEST_F(AdsFixture, MemoryClassNeverGatesAnything) {
  eng::DeviceInfo::SetMemoryOverrideMB(1024);
  Launch([](Adds& a) { a.LowMemoryDevice = Adds::Memory::_4GB; });
  EXPECT_EQ(adds().deviceMemory(), 1024);
  EXPECT_EQ(adds().deviceMemoryNeeded(), 4500);
  EXPECT_TRUE(adds().HaveMemory());
  // The fixture's TearDown does not lift this override, so the test does it before others run.
  eng::DeviceInfo::SetMemoryOverrideMB(std::nullopt);
}

// The whole text has to be one 32-bit integer, with an optional sign and spaces around it;
// otherwise the result is 0. 2147483647 is accepted, while 2147483648 gives 0 and is neither
// wrapped nor cut to the maximum.
TEST(AdsConfig, MissCountTextRule) {
  struct Case {
    const char* text;
    int want;
  } cases[] = {{"3", 3},   {" 3 ", 3},   {"+2", 2},         {"-1", -1},          {"0", 0},
               {"", 0},    {"three", 0}, {"3x", 0},         {"1.5", 0},          {"2147483647", 2147483647},
               {"-2147483648", -2147483648LL}, {"2147483648", 0}, {"99999999999999999999", 0}, {"-", 0}};
  for (const Case& c : cases) EXPECT_EQ(AdsProvider::ParseMissCount(c.text), c.want) << "\"" << c.text << "\"";
}

// A tablet needs both a squarish screen and more than 6.5 inches. 2400x1080 at 400 dpi measures
// about 2632 / 400 = 6.58 inches, so only its long shape makes it a phone. 1200x1000 has a
// diagonal of about 1562 pixels: 6.48 inches at 241 dpi, 6.51 at 240, which puts the two last
// cases on either side of the limit.
TEST(AdsConfig, PhoneOrTabletFromTheScreen) {
  struct Case {
    int w, h;
    float dpi;
    ENUM_Device_Type want;
  } cases[] = {
      {2400, 1080, 400, ENUM_Device_Type::Phone},   // 2:1 quotient
      {1080, 2400, 400, ENUM_Device_Type::Phone},   // portrait the same
      {2048, 1536, 264, ENUM_Device_Type::Tablet},  // 4:3, 9.7 inches
      {1200, 1000, 241, ENUM_Device_Type::Phone},   // 1:1 quotient but under 6.5 inches (6.48)
      {1200, 1000, 240, ENUM_Device_Type::Tablet},  // just over 6.5 inches (6.51)
  };
  for (const Case& c : cases) EXPECT_EQ(DeviceTypeChecker::TypeFor(c.w, c.h, c.dpi), c.want) << c.w << "x" << c.h << "@" << c.dpi;
  EXPECT_NEAR(DeviceTypeChecker::DiagonalFor(1200, 1000, 240), 6.51f, 0.01f);
}

TEST(AdsConfig, AccountKeysMatchByKeyOrExactLabel) {
  std::string path = std::filesystem::temp_directory_path() / "vostrel-ads-keys.json";
  // The temporary stream is destroyed at the end of this statement, which writes out and closes
  // the file before LoadFile reads it.
  std::ofstream(path) << R"({"sdkKeys": [{"AccountName": "Vela Games", "sdkKey": "k1"},
                                          {"AccountName": "Vela Studio", "sdkKey": "k2"},
                                          {"AccountName": 5, "sdkKey": "k3"}]})";
  SdkKeyManager::LoadFile(path);
  ASSERT_EQ(SdkKeyManager::Sdk_Keys().size(), 2u);  // the third is refused
  const ApplovinSDKProperties* byKey = SdkKeyManager::GetSDKProperty("k2");
  ASSERT_NE(byKey, nullptr);
  EXPECT_EQ(byKey->AccountName, "Vela Studio");
  // Labels are compared with their case, so the lower-case spelling finds nothing.
  EXPECT_EQ(SdkKeyManager::GetSDKProperty("vela games"), nullptr);
  ASSERT_NE(SdkKeyManager::GetSDKProperty("Vela Games"), nullptr);
  std::filesystem::remove(path);
}

TEST(AdsConfig, PackagedConfigurationHasFourAccountsAndTheKeyAsset) {
  ASSERT_TRUE(AddIds::LoadFile(std::string(VOSTREL_ASSETS) + "/config/ads.json"));
  EXPECT_EQ(AddIds::AdmobAppId, AddsCalling::TestAppId);
  EXPECT_EQ(AddIds::AppLovinInterstitialId.size(), 16u);
  EXPECT_EQ(AddIds::LevelPlayAppkey.size(), 9u);
  SdkKeyManager::LoadFile(std::string(VOSTREL_ASSETS) + "/config/ads.json");
  ASSERT_EQ(SdkKeyManager::Sdk_Keys().size(), 4u);
  for (const auto& k : SdkKeyManager::Sdk_Keys()) EXPECT_EQ(k.sdkKey.size(), 86u) << k.AccountName;
  // LoadFile replaced the shared identifiers, and a plain TEST has no TearDown to put the built-in
  // ones back.
  AddIds::ResetToBuiltIn();
}

// Reading Instance creates the object, names it after the class and puts it in the persistent
// scene, where a scene change does not take it away. The reset at the start makes this the first
// read even if something in the same process has read it before.
TEST_F(AdsFixture, SingletonMakesOnePersistentObjectOnFirstRead) {
  AppstoreHandler::ResetForTests();
  infos.clear();
  AppstoreHandler* h = AppstoreHandler::Instance();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->gameObject()->name, "~AppstoreHandler");
  EXPECT_EQ(h->gameObject()->scene(), eng::SceneManager::PersistentScene());
  // Counts creations by their log line, so a second object made by the second read would show up
  // here as well as in the search by type.
  auto created = [&] {
    return std::count_if(infos.begin(), infos.end(),
                         [](const std::string& l) { return l.rfind("[Singleton] An instance of ", 0) == 0; });
  };
  EXPECT_EQ(created(), 1);
  EXPECT_EQ(AppstoreHandler::Instance(), h);
  EXPECT_EQ(created(), 1);
  EXPECT_EQ(eng::FindObjectsOfType<AppstoreHandler>().size(), 1u);
  // Destroyed (the application quits): no new one.
  eng::GameObject::DestroyImmediate(h->gameObject());
  EXPECT_EQ(AppstoreHandler::Instance(), nullptr);
  // Clears the "destroyed" state, which would otherwise keep Instance at null for later reads in
  // this process.
  AppstoreHandler::ResetForTests();
}

}  // namespace
}  // namespace adstest
