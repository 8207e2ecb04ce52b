#pragma once
// A persistent ads object built in code (Adds, AddsCalling, AdLoadingPrompt with its panel, and
// optionally AdsProvider), two scripted networks that answer as the test says, in-house slots
// that record their calls, analytics captured, and a local HTTP server for remote documents.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ads/mediation/AdLoadingPrompt.h"
#include "ads/mediation/AdNetworks.h"
#include "ads/mediation/AddIds.h"
#include "ads/mediation/Adds.h"
#include "ads/mediation/AddsCalling.h"
#include "ads/mediation/AdsManager.h"
#include "ads/mediation/AdsProvider.h"
#include "ads/mediation/InHouseHooks.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/OpenLink.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SettingsStore.h"
#include "support/CodeSceneSource.h"

namespace adstest {

constexpr double kFrame = 1.0 / 60;

// Every call the ads layer makes outwards, in order: "AppLovin.LoadAds", "inhouse.show InHouseAd",
// "analytics ad_impression", "reward".
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> c;
  return c;
}

inline int Count(const std::string& call) {
  return static_cast<int>(std::count(Calls().begin(), Calls().end(), call));
}

// A network adapter whose answers the test sets.
class ScriptedNetwork : public eng::Component, public IAdNetwork {
 public:
  std::string label;
  bool interstitialReady = false;
  bool rewardedReady = false;

  bool IsInterstitialLoaded() override { return interstitialReady; }
  void ShowInterstitial() override {
    if (interstitialReady) Calls().push_back(label + ".ShowInterstitial");
  }
  bool IsRewardedLoaded() override { return rewardedReady; }
  void ShowRewarded() override {
    if (rewardedReady) Calls().push_back(label + ".ShowRewarded");
  }
  void LoadAds() override { Calls().push_back(label + ".LoadAds"); }
  void ShowBanner() override { Calls().push_back(label + ".ShowBanner"); }
  void HideBanner() override { Calls().push_back(label + ".HideBanner"); }
};

struct AdsFixture : ::testing::Test {
  testsupport::CodeSceneSource source;
  std::string dir;
  std::vector<std::string> errors, infos;
  ScriptedNetwork* appLovin = nullptr;
  ScriptedNetwork* levelPlay = nullptr;
  std::map<InHouseSlot, bool> slotShowing;  // what isShowing answers
  bool withProvider = false;

  void SetUp() override {
    char tmpl[] = "/tmp/vostrel-ads-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    eng::DataFolder::SetOverride(dir);
    eng::Log::SetForceOn(true);  // Adds switches the log off on its first frame
    eng::Log::SetSink([this](eng::LogLevel l, std::string_view t) {
      (l == eng::LogLevel::Error ? errors : infos).emplace_back(t);
    });
    eng::SceneManager::SetBuildList({"Splash", "Level"});
    source.Add("Splash");
    source.Add("Level");
    Launch();
  }

  // A new launch on the same device: the engine starts again, the settings store stays.
  void Launch(const std::function<void(Adds&)>& configure = {}) {
    eng::Engine::Shutdown();
    eng::Engine::headless = true;
    eng::SceneManager::SetSource(&source);
    eng::SettingsStore::Reload();
    eng::Time::timeScale = 1;
    Calls().clear();
    AddIds::ResetToBuiltIn();
    AddsCalling::ResetCounters();
    AddsCalling::Reward = nullptr;
    AdsProvider::ResetFlags();
    AdNetworks::Clear();
    AdsManager::analyticsForward = [](const std::string& s) { Calls().push_back("analytics " + s); };
    AddsCalling::nativeRatingDialog = [] { Calls().push_back("native rating"); };
    InHouseHooks::Install({
        [this](InHouseSlot s) {
          Calls().push_back(std::string("inhouse.show ") + InHouseHooks::SlotName(s));
          return true;
        },
        [](InHouseSlot s) { Calls().push_back(std::string("inhouse.hide ") + InHouseHooks::SlotName(s)); },
        [this](InHouseSlot s) { return slotShowing[s]; },
        [](InHouseSlot) { return false; },
        [] { Calls().push_back("inhouse.hideAll"); },
    });
    ASSERT_TRUE(eng::SceneManager::LoadScene("Level"));
    Step(1);
    eng::GameObject* go = eng::GameObject::Create("VelaAds");
    go->SetActive(false);
    Adds* adds = go->AddComponent<Adds>();
    adds->Banner = Adds::BannerType::TopBanner;
    if (configure) configure(*adds);
    go->AddComponent<AddsCalling>();
    if (withProvider) go->AddComponent<AdsProvider>()->timeoutSeconds = providerTimeout;
    eng::GameObject* panel = eng::GameObject::Create("Prompt");
    panel->SetActive(false);
    go->AddComponent<AdLoadingPrompt>()->Panel = panel;
    appLovin = go->AddComponent<ScriptedNetwork>();
    appLovin->label = "AppLovin";
    levelPlay = go->AddComponent<ScriptedNetwork>();
    levelPlay->label = "LevelPlay";
    AdNetworks::Register(AdNetwork::AppLovin, appLovin, appLovin);
    AdNetworks::Register(AdNetwork::LevelPlay, levelPlay, levelPlay);
    go->SetActive(true);
    eng::Log::SetForceOn(true);
    Step(1);
    Calls().clear();
  }

  void TearDown() override {
    eng::Engine::Shutdown();
    eng::SceneManager::SetSource(nullptr);
    InHouseHooks::Reset();
    AdNetworks::Clear();
    AdsManager::analyticsForward = nullptr;
    AddsCalling::nativeRatingDialog = nullptr;
    AddIds::ResetToBuiltIn();
    eng::Log::SetSink(nullptr);
    eng::Log::SetForceOn(false);
    eng::DataFolder::SetOverride("");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  static void Step(int frames) {
    for (int i = 0; i < frames; ++i) eng::Engine::Step(kFrame);
  }
  // Frames for `seconds` of real time (headless real time is the frame time).
  static void Real(double seconds) { Step(static_cast<int>(seconds / kFrame + 0.5)); }

  static AddsCalling& facade() { return *AddsCalling::Instance(); }
  static Adds& adds() { return *Adds::Instance(); }
  static bool PromptShown() { return AdLoadingPrompt::Instance() && AdLoadingPrompt::Instance()->shown(); }
  bool Logged(const std::vector<std::string>& lines, const std::string& part) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }

  float providerTimeout = 10.0f;
};

// A local HTTP server answering the ad-configuration path as a test tells it; with `stall`, it
// holds every answer until the server goes away (a server that never answers in time).
class DocServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit DocServer(Handler h, bool stall = false) {
    server_.Get("/AdIds.json", [this, h, stall](const httplib::Request& q, httplib::Response& r) {
      if (stall) {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] { return released_; });
      }
      h(q, r);
    });
    server_.set_keep_alive_max_count(1);  // no idle connection holds the server at the end
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~DocServer() {
    Release();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/AdIds.json"; }
  // Lets a stalled server answer now.
  void Release() {
    {
      std::lock_guard<std::mutex> l(m_);
      released_ = true;
    }
    cv_.notify_all();
  }

  // A handler that answers `body` as JSON.
  static Handler Json(std::string body) {
    return [body](const httplib::Request&, httplib::Response& r) { r.set_content(body, "application/json"); };
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex m_;
  std::condition_variable cv_;
  bool released_ = false;
};

}  // namespace adstest
