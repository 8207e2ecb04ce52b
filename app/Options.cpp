#include "app/Options.h"

#include <cstdlib>
#include <cstring>

const char* UsageText() {
  return "usage: vostrel [--headless] [--scene NAME] [--script FILE] [--data-dir DIR]\n"
         "               [--assets DIR] [--seed N] [--frames N] [--seconds S]\n"
         "               [--frame-time S] [--screenshot OUT.png] [--size WxH] [--quality 0-2]\n"
         "               [--dev-logs] [--check-assets] [--ads-config URL|FILE|none]\n"
         "               [--ad-sandbox FILE] [--ad-set PATH=VALUE]... [--ad-fill F]\n"
         "  --ads-config  where the ad configuration comes from: an http(s) address, a file served\n"
         "                on 127.0.0.1, or none (built-in values); default assets/config/AdIds.json\n";
}

std::optional<std::string> ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) return nullptr;
      (void)name;
      return argv[++i];
    };
    auto need = [&](const char* v) -> std::optional<std::string> {
      if (!v) return "missing value after " + a;
      return std::nullopt;
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--check-assets") {
      o.checkAssets = true;
    } else if (a == "--dev-logs") {
      o.devLogs = true;
    } else if (a == "--ad-sandbox" || a == "--ad-set" || a == "--ad-fill") {
      const char* v = value(a.c_str());
      if (auto e = need(v)) return e;
      if (a == "--ad-sandbox") {
        o.adSandbox = v;
      } else if (a == "--ad-set") {
        if (!std::strchr(v, '=')) return std::string("--ad-set needs PATH=VALUE: ") + v;
        o.adSandboxSet.push_back(v);
      } else {
        char* end = nullptr;
        double d = std::strtod(v, &end);
        if (!end || *end != '\0' || d < 0 || d > 1) return std::string("--ad-fill must be a number from 0 to 1: ") + v;
        for (const char* net : {"max", "levelplay"})
          for (const char* f : {"interstitial", "rewarded", "banner"})
            o.adSandboxSet.push_back(std::string(net) + "." + f + ".fill=" + v);
      }
    } else if (a == "--scene" || a == "--script" || a == "--data-dir" || a == "--assets" ||
               a == "--screenshot" || a == "--ads-config") {
      const char* v = value(a.c_str());
      if (auto e = need(v)) return e;
      if (a == "--scene") o.scene = v;
      else if (a == "--script") o.script = v;
      else if (a == "--data-dir") o.dataDir = v;
      else if (a == "--assets") o.assetsDir = v;
      else if (a == "--ads-config") o.adsConfig = v;
      else o.screenshot = v;
    } else if (a == "--seed" || a == "--frames" || a == "--seconds" || a == "--frame-time" ||
               a == "--quality") {
      const char* v = value(a.c_str());
      if (auto e = need(v)) return e;
      char* end = nullptr;
      double d = std::strtod(v, &end);
      if (!end || *end != '\0' || d < 0) return "bad number for " + a + ": " + v;
      if (a == "--seed") o.seed = static_cast<unsigned long long>(d);
      else if (a == "--frames") o.frames = static_cast<int>(d);
      else if (a == "--seconds") o.seconds = d;
      else if (a == "--frame-time") {
        if (d <= 0 || d > 0.25) return "frame time must be in (0, 0.25]";
        o.frameTime = d;
      } else {
        if (d > 2) return "quality must be 0, 1 or 2";
        o.quality = static_cast<int>(d);
      }
    } else if (a == "--collector" || a == "--service" || a == "--push-token" || a == "--push-message") {
      const char* v = value(a.c_str());
      if (auto e = need(v)) return e;
      std::string val = v;
      if (a == "--collector") {
        o.serviceSettings.emplace_back("collector", val);
      } else if (a == "--service") {
        size_t eq = val.find('=');
        if (eq == std::string::npos || eq == 0) return "--service needs KEY=VALUE: " + val;
        o.serviceSettings.emplace_back(val.substr(0, eq), val.substr(eq + 1));
      } else if (a == "--push-token") {
        o.pushTokens.push_back(val);
      } else {
        o.pushMessages.push_back(val);
      }
    } else if (a == "--size") {
      const char* v = value(a.c_str());
      if (auto e = need(v)) return e;
      int w = 0, h = 0;
      if (std::sscanf(v, "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192)
        return std::string("bad size: ") + v;
      o.width = w;
      o.height = h;
    } else if (a == "-h" || a == "--help") {
      return std::string("help");
    } else {
      return "unknown option: " + a;
    }
  }
  return std::nullopt;
}
