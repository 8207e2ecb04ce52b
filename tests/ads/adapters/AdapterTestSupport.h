#pragma once
// The persistent ads object as the game has it (Adds, the facade and both adapters) over the
// ad sandbox, with options where nothing happens by chance unless a test asks for it, and the
// in-house slots recorded instead of shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ads/mediation/AdNetworks.h"
#include "ads/mediation/AddIds.h"
#include "ads/mediation/Adds.h"
#include "ads/mediation/AddsCalling.h"
#include "ads/mediation/AdsProvider.h"
#include "ads/mediation/AppLovinAdsManager.h"
#include "ads/mediation/InHouseHooks.h"
#include "ads/mediation/LevelPlayAdsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/sdk/SandboxTestSupport.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Screen.h"

namespace adaptertest {

using namespace eng;
using namespace eng::sdk;
using sdktest::Certain;
using sdktest::Frames;
using sdktest::Seconds;

struct AdapterFixture : ::testing::Test {
  testsupport::CodeSceneSource source;
  std::thread::id mainThread = std::this_thread::get_id();
  GameObject* object = nullptr;
  Adds* adds = nullptr;
  AddsCalling* facade = nullptr;
  AppLovinAdsManager* max = nullptr;
  LevelPlayAdsManager* lp = nullptr;
  std::vector<std::string> inhouse;  // "show TopBanner", "hide SmartBanner"...

  void SetUp() override {
    Engine::Shutdown();
    Engine::headless = true;
    // A settings store of its own: "Show_Ads" decides whether a resume shows an app-open ad.
    std::string dir = (std::filesystem::temp_directory_path() / ("vostrel-adapters-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    DataFolder::SetOverride(dir);
    SettingsStore::DeleteAll();
    MaxSdk::ResetForTests();
    IronSource::ResetForTests();
    AdNetworks::Clear();
    AddIds::ResetToBuiltIn();
    AdsProvider::ResetFlags();
    AddsCalling::Reward = nullptr;
    Screen::Reset();
    AdSandbox::Install();
    SceneManager::SetSource(&source);
    SceneManager::CreateEmptyScene("Test");
    AdSandbox::Get().Configure(Certain());
    InHouseHooks::Slots s;
    s.showInHouseAd = [this](InHouseSlot slot) {
      inhouse.push_back(std::string("show ") + InHouseHooks::SlotName(slot));
      return true;
    };
    s.hideInHouseAd = [this](InHouseSlot slot) { inhouse.push_back(std::string("hide ") + InHouseHooks::SlotName(slot)); };
    InHouseHooks::Install(s);
  }
  void TearDown() override {
    Engine::Shutdown();
    InHouseHooks::Reset();
    MaxSdk::ResetForTests();
    IronSource::ResetForTests();
    AdNetworks::Clear();
    AddIds::ResetToBuiltIn();
    AdsProvider::ResetFlags();
    AddsCalling::Reward = nullptr;
    Screen::Reset();
    SceneManager::SetSource(nullptr);
  }
  // The ads object; the first banner of Adds is put off so it does not cross the tests.
  void Build(Adds::BannerType banner = Adds::BannerType::None) {
    object = GameObject::Create("Ads");
    adds = object->AddComponent<Adds>();
    adds->Banner = banner;
    adds->firstBannerDelay = 10000;
    facade = object->AddComponent<AddsCalling>();
    max = object->AddComponent<AppLovinAdsManager>();
    lp = object->AddComponent<LevelPlayAdsManager>();
  }
  // Both SDKs started and their first loads answered.
  void BuildStarted(Adds::BannerType banner = Adds::BannerType::None) {
    Build(banner);
    Seconds(3.5);  // MAX starts at 3 s, LevelPlay at 2 s without a link
    Seconds(2.0);
    ASSERT_TRUE(MaxSdk::IsInitialized());
    ASSERT_TRUE(AdSandbox::Get().IsInitialized(AdNet::LevelPlay));
  }
  int Requests(AdNet n, AdFormat f) const {
    int r = 0;
    for (auto& u : AdSandbox::Get().Units(n))
      if (u.format == f) r += u.requests;
    return r;
  }
  static void Phone() {
    Screen::SetResolution(1920, 1080);
    Screen::SetDpi(440);  // 5 inches
  }
  static void Tablet() {
    Screen::SetResolution(2048, 1536);
    Screen::SetDpi(264);  // 9.7 inches, 4:3
  }
};

}  // namespace adaptertest
