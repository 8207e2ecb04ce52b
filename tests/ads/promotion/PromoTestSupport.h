/*
 * Gives the promotion tests a headless engine, a web server on the local machine and placements
 * built in code. PromoFixture points the process-wide settings at a temporary folder and at its
 * own recorders before a test, and undoes this afterwards. A test fills PromoHttp with bodies,
 * creates a placement whose address names one of them, and steps the engine until the effect can
 * be read. Step and Real advance engine time only, while StepUntil also sleeps so that the
 * server's thread can answer. Log lines and analytics calls are collected in vectors for the test
 * to inspect.
 */
#pragma once
// A headless engine with a data folder of its own, a local HTTP server that answers the paths a
// test gives it, and placements built in code with the widgets the display fills.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ads/mediation/AdsManager.h"
#include "ads/mediation/InHouseHooks.h"
#include "ads/promotion/CrossPromoController.h"
#include "ads/promotion/IH_AdsManager.h"
#include "ads/promotion/IH_VideoAdsManager.h"
#include "ads/promotion/Utils.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/device/OpenLink.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/CodeSceneSource.h"

namespace promotest {

// Sixty frames a second, so Step(30) is half a second of engine time.
constexpr double kFrame = 1.0 / 60;

// One catalogue entry as the served document writes it.
inline std::string Entry(const std::string& title, const std::string& url, const std::string& id) {
  // The values are pasted in unescaped, so they must not contain quotes or backslashes.
  return R"({"AppTitle": ")" + title + R"(", "IconUrl": ")" + url + R"(", "Id": ")" + id + R"("})";
}

// Answers GET /NAME from a table the test fills; counts requests per path.
class PromoHttp {
 public:
  // Returns only when the server is running, so a test's first request finds it listening.
  PromoHttp() {
    server_.Get(R"(/(.*))", [this](const httplib::Request& q, httplib::Response& r) {
      // Requests are handled off the test's thread while the test may call Put or Hits, so both
      // tables are used only under this lock.
      std::lock_guard<std::mutex> l(m_);
      // Counted before the lookup, so a request that ends in 404 is a hit too.
      ++hits_[q.path];
      auto it = bodies_.find(q.path);
      if (it == bodies_.end()) {
        r.status = 404;
        return;
      }
      // The length check keeps the start position from wrapping below zero on short paths. For
      // /cat.json, nine characters, the last five are compared.
      bool json = q.path.size() > 5 && q.path.compare(q.path.size() - 5, 5, ".json") == 0;
      r.set_content(it->second, json ? "application/json" : "image/png");
    });
    // One request per connection, so no idle connection keeps a server thread busy when the server
    // is stopped.
    server_.set_keep_alive_max_count(1);
    // The system picks a free port, which lets several test processes run side by side.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~PromoHttp() {
    // The thread sits in the listen call until the server is stopped, so joining first would hang.
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void Put(const std::string& path, std::string body) {
    std::lock_guard<std::mutex> l(m_);
    bodies_[path] = std::move(body);
  }
  int Hits(const std::string& path) {
    std::lock_guard<std::mutex> l(m_);
    // A path that was never requested is added with zero, so asking about it is fine.
    return hits_[path];
  }
  int AllHits() {
    std::lock_guard<std::mutex> l(m_);
    int n = 0;
    for (auto& [k, v] : hits_) n += v;
    return n;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex m_;
  std::map<std::string, std::string> bodies_;
  std::map<std::string, int> hits_;
};

// A small real PNG.
inline std::string Png(int w = 8, int h = 4) {
  // Four bytes per pixel: the default 8 by 4 picture takes 128.
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 200);
  // The process id keeps parallel test runs from overwriting each other's file.
  std::string path = std::filesystem::temp_directory_path() / ("vostrel-promo-" + std::to_string(getpid()) + ".png");
  EXPECT_TRUE(eng::WritePng(path, w, h, px));
  std::string out = eng::AtomicFile::ReadAll(path).value_or("");
  std::filesystem::remove(path);
  return out;
}

// Base of the promotion tests. The data folder, log sink, scene source and static hooks it sets
// belong to the whole process, so whatever SetUp changes there must be undone in TearDown or it
// reaches the next test.
struct PromoFixture : ::testing::Test {
  testsupport::CodeSceneSource source;
  std::string root, dir;
  std::vector<std::string> errors, infos;
  std::vector<std::string> calls;
  PromoHttp http;

  void SetUp() override {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/vostrel-promo-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    dir = root + "/data";
    std::filesystem::create_directories(dir);
    eng::DataFolder::SetOverride(dir);
    eng::Log::SetForceOn(true);
    // The sink refers to this fixture and must be removed before the fixture goes away. Lines of
    // any level other than Error end up in infos.
    eng::Log::SetSink([this](eng::LogLevel l, std::string_view t) {
      (l == eng::LogLevel::Error ? errors : infos).emplace_back(t);
    });
    eng::Engine::Shutdown();
    eng::Engine::headless = true;
    eng::SceneManager::SetBuildList({"Level"});
    source.Add("Level");
    eng::SceneManager::SetSource(&source);
    ASSERT_TRUE(eng::SceneManager::LoadScene("Level"));
    Step(1);
    eng::OpenLink::ClearOpened();
    AdsManager::analyticsForward = [this](const std::string& s) {
      // Storing the number of opened links with the call lets a test check which of the two came
      // first.
      calls.push_back("analytics " + s + " opened=" + std::to_string(eng::OpenLink::opened().size()));
    };
    CrossPromoController::installedTest = nullptr;
    // Placements use addresses such as promo:/cat.json; this sets the host they are resolved
    // against.
    Utils::SetPromoHost(http.base());
  }

  void TearDown() override {
    // The engine goes down first, while the scene source and the log sink it may still use are in
    // place.
    eng::Engine::Shutdown();
    eng::SceneManager::SetSource(nullptr);
    InHouseHooks::Reset();
    AdsManager::analyticsForward = nullptr;
    CrossPromoController::installedTest = nullptr;
    Utils::SetPromoHost("");
    eng::Log::SetSink(nullptr);
    eng::Log::SetForceOn(false);
    eng::DataFolder::SetOverride("");
    std::error_code ec;
    // With an error code a folder that cannot be removed does not throw out of the teardown.
    std::filesystem::remove_all(root, ec);
  }

  static void Step(int frames) {
    for (int i = 0; i < frames; ++i) eng::Engine::Step(kFrame);
  }
  // The added half rounds to the nearest frame, so 0.1 seconds is 6 steps even if the division
  // lands just below 6.
  static void Real(double seconds) { Step(static_cast<int>(seconds / kFrame + 0.5)); }
  // Steps (letting the wall clock run for the server) until `done` or about two seconds.
  static bool StepUntil(const std::function<bool()>& done) {
    // 400 rounds of 5 ms make the two seconds, but engine time moves on by up to 6.7 seconds, so
    // placement timers can fire meanwhile.
    for (int i = 0; i < 400; ++i) {
      if (done()) return true;
      Step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked once more, because the last step may have brought the result.
    return done();
  }

  // A placement with a window, a picture with a video-surface child, a call-to-action button
  // and (for the full-screen kind) a close button with ring, cancel and timer children.
  CrossPromoController* Placement(InHouse kind, const std::string& catalogue = "/cat.json", bool active = true) {
    eng::GameObject* go = eng::GameObject::Create(std::string("Promo") + InHouseName(kind));
    // Held inactive until the fields and widgets are set, so the placement does not start half
    // built. Passing active as false lets the caller set more, such as UseOldFile, before
    // activating it.
    go->SetActive(false);
    auto* c = go->AddComponent<CrossPromoController>();
    c->inHouse = kind;
    c->LogOn = true;
    c->DescriptorUrl = "promo:" + catalogue;
    eng::GameObject* win = Child(go, "Window");
    c->PromoWindow = win;
    eng::GameObject* pic = Child(win, "Picture");
    c->PromoImage = pic->AddComponent<eng::Image>();
    c->PlayBtn = pic->AddComponent<eng::Button>();
    Child(pic, "VideoSurface");
    eng::GameObject* info = Child(win, "Info");
    eng::GameObject* row = Child(info, "Row");
    c->AppOpenAppName = Child(row, "Title")->AddComponent<eng::Text>();
    c->AppOpenAppIcon = Child(row, "Icon")->AddComponent<eng::Image>();
    c->AppName = Child(win, "Name")->AddComponent<eng::Text>();
    c->AppIcon = Child(win, "OwnIcon")->AddComponent<eng::Image>();
    eng::GameObject* ok = Child(win, "Close");
    c->OkBtn = ok->AddComponent<eng::Button>();
    // The order of these children matters, since they are found by index: Ring 0, Cancel 1, Timer
    // 2.
    Child(ok, "Ring")->AddComponent<eng::Image>();
    Child(ok, "Cancel");
    Child(ok, "Timer")->AddComponent<eng::Text>();
    if (active) go->SetActive(true);
    return c;
  }
  static eng::GameObject* Child(eng::GameObject* parent, const std::string& name) {
    eng::GameObject* g = eng::GameObject::Create(name);
    g->transform()->SetParent(parent->transform(), false);
    return g;
  }

  bool Logged(const std::vector<std::string>& lines, const std::string& part) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  int CountLogged(const std::vector<std::string>& lines, const std::string& part) const {
    // Counts lines that contain the text, so a line holding it twice counts once.
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }
};

}  // namespace promotest
