// The vostrel program: the game in a window, or headless for tests and bots.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ads/mediation/AddIds.h"
#include "app/AdsConfigServer.h"
#include "app/FrameAllocations.h"
#include "app/PromoServer.h"
#include "ads/promotion/IH_VideoAdsManager.h"
#include "ads/promotion/Utils.h"
#include "app/Options.h"
#include "app/ScenarioRunner.h"
#include "platform/Boot.h"
#include "platform/core/BuildKind.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/data/AssetCheck.h"
#include "platform/data/AssetDatabase.h"
#include "platform/device/Window.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/adsandbox/AdSandbox.h"
#include "platform/ui/Screen.h"
#include "platform/sdk/SdkConfig.h"
#include "platform/sdk/firebase/FirebaseMessaging.h"
#include "platform/net/Http.h"
#include "platform/net/Reachability.h"
#include "platform/storage/DataFolder.h"

using namespace eng;

namespace {

// The scenes --scene can start: the files of the scene folder, build order first.
std::vector<std::string> SceneNames(const Options& opt) {
  namespace fs = std::filesystem;
  std::string root = opt.assetsDir.empty() ? AssetDatabase::DefaultRoot() : opt.assetsDir;
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(root + "/scenes", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json") names.push_back(it->path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Whether a PNG can be written at `path`, asked before any frame is rendered; "" when it can.
std::string CheckScreenshotPath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p(path);
  fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  if (!fs::is_directory(folder, ec)) return "the folder " + folder.string() + " does not exist";
  if (fs::is_directory(p, ec)) return path + " is a folder";
  bool existed = fs::exists(p, ec);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return path + " cannot be written: " + std::strerror(errno);
  ::close(fd);
  if (!existed) fs::remove(p, ec);
  return "";
}

int CheckAssetsCommand(const Options& opt) {
  std::string root = opt.assetsDir.empty() ? AssetDatabase::DefaultRoot() : opt.assetsDir;
  auto errors = data::CheckAssets(root);
  for (auto& e : errors) std::printf("%s\n", e.c_str());
  std::printf("%s: %zu problem(s)\n", root.c_str(), errors.size());
  return errors.empty() ? 0 : 1;
}

// The first scene: the one asked for, or the first of the build (the splash).
bool LoadFirstScene(const Options& opt) {
  if (!opt.scene.empty()) return SceneManager::LoadScene(opt.scene);
  std::string first = SceneManager::NameOfBuildIndex(0);
  if (first.empty()) {
    Log::Error("the build list is empty: nothing to start");
    return false;
  }
  return SceneManager::LoadScene(first);
}

// Picks how frames are shown: a window for people, an offscreen context for screenshots, or
// nothing. Returns false only when a screenshot was asked for and no GL context can be made.
bool SetUpDisplay(const Options& opt, bool& windowed) {
  windowed = false;
  Screen::SetResolution(opt.width, opt.height);
  if (!opt.screenshot.empty()) {
    std::string err;
    if (!Renderer::InitOffscreen(opt.width, opt.height, &err)) {
      std::fprintf(stderr, "vostrel: no offscreen GL context for the screenshot: %s\n", err.c_str());
      return false;
    }
    Renderer::Install();
    return true;
  }
  if (opt.headless) return true;
  if (!Window::Open(opt.width, opt.height, "Vostrel")) {
    std::fprintf(stderr,
                 "vostrel: no window could be opened; running headless instead "
                 "(use --headless to say so, or run under xvfb-run)\n");
    Engine::headless = true;
    return true;
  }
  if (!Renderer::Init()) {
    std::fprintf(stderr, "vostrel: OpenGL 3.3 is not available; running without drawing\n");
  }
  Renderer::Install();
  windowed = true;
  return true;
}

// Points the ads layer at its remote configuration: an address as given, "none" for none, or a
// file (by default the packaged config/AdIds.json) served on 127.0.0.1 for the run.
void SetUpAdsConfig(const Options& opt) {
  const std::string& a = opt.adsConfig;
  if (a == "none") {
    AddIds::SetJsonLinkOverride(std::string());
    return;
  }
  if (a.rfind("http://", 0) == 0 || a.rfind("https://", 0) == 0) {
    AddIds::SetJsonLinkOverride(a);
    return;
  }
  std::string file = a;
  if (file.empty()) {
    std::string root = opt.assetsDir.empty() ? AssetDatabase::DefaultRoot() : opt.assetsDir;
    file = root + "/config/AdIds.json";
  }
  std::string url = AdsConfigServer::Start(file);
  AddIds::SetJsonLinkOverride(url.empty() ? std::optional<std::string>() : std::optional<std::string>(url));
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (auto err = ParseOptions(argc, argv, opt)) {
    if (*err == "help") {
      std::fputs(HelpText(SceneNames(opt)).c_str(), stdout);
      return 0;
    }
    std::fprintf(stderr, "vostrel: %s\n%s", err->c_str(), UsageText());
    return 2;
  }
  Log::SetForceOn(opt.devLogs);
  BuildKind::SetDeveloper(opt.developer);
  if (opt.online) Reachability::SetOverride(true);
  if (opt.checkAssets) return CheckAssetsCommand(opt);
  for (auto& [key, value] : opt.serviceSettings) {
    if (!sdk::SdkConfig::Set(key, value)) {
      std::fprintf(stderr, "vostrel: bad service setting %s=%s\n", key.c_str(), value.c_str());
      return 2;
    }
  }
  // Raised now, delivered on a worker thread once the analytics service subscribes.
  for (auto& t : opt.pushTokens) sdk::FirebaseMessaging::RaiseToken(t);
  for (auto& m : opt.pushMessages) sdk::FirebaseMessaging::RaiseMessage(m);

  Random::InitState(opt.seed);
  if (!opt.dataDir.empty()) DataFolder::SetOverride(opt.dataDir);
  // A folder that cannot keep the save file would lose every bit of progress: refuse to start.
  if (std::string why = DataFolder::CheckWritable(); !why.empty()) {
    std::fprintf(stderr, "vostrel: the data folder cannot keep saves: %s\n"
                         "  (choose another with --data-dir DIR)\n", why.c_str());
    return 2;
  }
  if (!opt.screenshot.empty()) {
    if (std::string why = CheckScreenshotPath(opt.screenshot); !why.empty()) {
      std::fprintf(stderr, "vostrel: cannot write the screenshot: %s\n", why.c_str());
      return 2;
    }
  }
  Engine::headless = opt.headless;

  bool windowed = false;
  if (!SetUpDisplay(opt, windowed)) return 1;
  if (windowed) {
    auto start = std::chrono::steady_clock::now();
    Engine::SetRealtimeSource([start] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
  }

  SetUpAdsConfig(opt);
  {
    // The in-house placements' catalogues and pictures, served like the ad configuration.
    std::string root = opt.assetsDir.empty() ? AssetDatabase::DefaultRoot() : opt.assetsDir;
    if (opt.promo != "none") Utils::SetPromoHost(PromoServer::Start(opt.promo.empty() ? root + "/promo" : opt.promo));
  }

  BootOptions boot;
  boot.assetsRoot = opt.assetsDir;
  boot.audioDevice = windowed;
  BootEngine(boot);
  if (opt.quality >= 0) QualitySettings::SetQualityLevel(opt.quality);
  {
    // The ad sandbox repeats with the run's seed unless an override names its own.
    std::vector<std::string> adSet{"seed=" + std::to_string(opt.seed)};
    adSet.insert(adSet.end(), opt.adSandboxSet.begin(), opt.adSandboxSet.end());
    sdk::AdSandbox::Get().ConfigureFromFile(opt.adSandbox, adSet);
  }

  ScenarioRunner runner;
  if (!opt.script.empty()) {
    std::string err;
    if (!runner.LoadFile(opt.script, err)) {
      std::fprintf(stderr, "vostrel: %s\n", err.c_str());
      return 2;
    }
  }

  Engine::RunStartupHooks();
  if (!LoadFirstScene(opt)) {
    std::fprintf(stderr, "vostrel: cannot start the first scene\n");
    return 1;
  }

  int frame = 0;
  app::FrameAllocations allocations(opt.devLogs ? opt.frames : 0);
  auto last = std::chrono::steady_clock::now();
  const auto began = last;
  while (!Engine::QuitRequested()) {
    if (windowed && Window::PumpEvents()) break;
    if (!opt.script.empty()) {
      runner.BeforeFrame();
      if (runner.Finished()) break;
    }
    double dt = opt.frameTime;
    if (windowed) {
      auto now = std::chrono::steady_clock::now();
      dt = std::chrono::duration<double>(now - last).count();
      last = now;
    }
    Engine::Step(dt);
    if (windowed) Window::Swap();
    ++frame;
    allocations.AfterFrame(frame,
                           eng::Http::PendingCount() > 0 ||
                               (IH_VideoAdsManager::Instance() && IH_VideoAdsManager::Instance()->catalogueLoading()),
                           sdk::AdSandbox::Get().PendingEvents() > 0);
    if (opt.frames >= 0 && frame >= opt.frames) break;
    // In a window --seconds is real time; headless and offscreen it is game time.
    double elapsed = windowed ? std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count()
                              : Time::timeD;
    if (opt.seconds >= 0 && elapsed >= opt.seconds) break;
    // A run without a window and with neither a script nor a limit would never end.
    if (!windowed && opt.script.empty() && opt.frames < 0 && opt.seconds < 0 && frame >= 600)
      break;
  }
  allocations.Report();
  if (!opt.screenshot.empty()) {
    if (!Renderer::Screenshot(opt.screenshot)) return 1;
    std::printf("screenshot: %s\n", opt.screenshot.c_str());
  }
  Engine::SendApplicationQuit();
  Engine::Shutdown();
  AdsConfigServer::Stop();
  PromoServer::Stop();
  Renderer::Shutdown();
  if (windowed) Window::Close();
  int code = opt.script.empty() ? 0 : runner.ExitCode();
  if (code != 0) std::fprintf(stderr, "vostrel: script failed: %s\n", runner.FailureText().c_str());
  return code;
}
