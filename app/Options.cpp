/*
 * Turns the command line into an Options struct and holds the texts that describe it. ParseOptions
 * walks the arguments once from left to right, checks each value as it meets it and stops at the
 * first bad one. Both texts are written by hand, so a new option needs a branch in ParseOptions, a
 * place in UsageText and an entry in HelpText.
 */
#include "app/Options.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

// Returns a string literal, so the caller must not free it.
const char* UsageText() {
  return "usage: vostrel [--headless] [--scene NAME] [--script FILE] [--data-dir DIR]\n"
         "               [--assets DIR] [--seed N] [--frames N] [--seconds S]\n"
         "               [--frame-time S] [--screenshot OUT.png] [--size WxH] [--quality 0-2]\n"
         "               [--dev-logs] [--online] [--check-assets] [--ads-config URL|FILE|none]\n"
         "               [--promo FOLDER|none]\n"
         "               [--collector URL] [--service KEY=VALUE] [--dev]\n"
         "               [--push-token TEXT] [--push-message SENDER]\n"
         "               [--ad-sandbox FILE] [--ad-set PATH=VALUE]... [--ad-fill F] [--help]\n";
}

std::string HelpText(const std::vector<std::string>& scenes) {
  std::string scenesLine;
  // The gap goes in front of each name but the first: "A" and "B" give "A B", with no trailing
  // space.
  for (const std::string& s : scenes) scenesLine += (scenesLine.empty() ? "" : " ") + s;
  // The first operand is made a std::string because two C strings cannot be joined with +.
  return std::string(UsageText()) +
         "\n"
         "Plays Vostrel in a window; without a display, run it headless or take a screenshot.\n"
         "\n"
         "  --headless          no window and no sound; frames run as fast as they can\n"
         "  --scene NAME        start in scene NAME instead of the splash (scenes below)\n"
         "  --script FILE       run scenario-runner commands from FILE and print the state as\n"
         "                      JSON lines (docs/scenario-runner.md); the exit code is the\n"
         "                      script's (0 when every expectation held)\n"
         "  --data-dir DIR      keep the save file and settings in DIR (created if missing; it\n"
         "                      must be writable, else the program stops with exit code 2);\n"
         "                      default $XDG_DATA_HOME/vostrel, else ~/.local/share/vostrel\n"
         "  --assets DIR        read scenes, templates and data from DIR instead of the\n"
         "                      repository's assets/\n"
         "  --seed N            seed of the game's random numbers (default 1)\n"
         "  --frames N          stop after N frames\n"
         "  --seconds S         stop after S seconds: of game time headless and with\n"
         "                      --screenshot (stands still while the game is paused), of real\n"
         "                      time in a window\n"
         "  --frame-time S      length of one frame headless or offscreen, at most 0.25\n"
         "                      (default 1/60)\n"
         "  --screenshot F.png  render offscreen (no display needed), write a PNG to F.png\n"
         "                      after the last frame; a relative path is from the current\n"
         "                      folder; the folder must exist and be writable\n"
         "  --size WxH          window or screenshot size, 64 to 8192 (default 1280x720)\n"
         "  --quality 0-2       graphics level: 0 low, 1 medium, 2 high (default: chosen\n"
         "                      on the first start and then kept in the settings)\n"
         "  --dev               developer build: the main menu offers the ads test panel\n"
         "  --dev-logs          keep the log on for the whole run (the game turns it off on\n"
         "                      its first frame); with --frames N, the run ends with a line of\n"
         "                      heap allocations per steady frame (the second half of the run;\n"
         "                      frames with boot downloads or ad requests in flight are\n"
         "                      counted apart)\n"
         "  --online            take the network as reachable whatever the probe says (no\n"
         "                      offline prompt; screenshots and demos on a machine without one)\n"
         "  --check-assets      check every scene, template and data file and exit (1 when\n"
         "                      there are problems)\n"
         "  --collector URL     send analytics events and crash reports to this OTLP/HTTP\n"
         "                      address (default: kept queued in the data folder)\n"
         "  --service KEY=VALUE set any key of assets/config/services.json for this run\n"
         "  --push-token TEXT   the push-messaging token the stand-in hands out\n"
         "  --push-message SENDER  a push message from SENDER, raised at start\n"
         "  --ads-config URL|FILE|none  where the remote ad configuration comes from: an\n"
         "                      http(s) address, a file served on 127.0.0.1 for the run, or none\n"
         "                      (built-in values); default assets/config/AdIds.json, served\n"
         "  --promo FOLDER|none the in-house promotion's catalogues and pictures, served on\n"
         "                      127.0.0.1 (default assets/promo); none: no in-house ads\n"
         "  --ad-sandbox FILE   options of the ad networks' stand-in (default\n"
         "                      assets/config/adsandbox.json)\n"
         "  --ad-set PATH=VALUE override one of those options; may be given again\n"
         "  --ad-fill F         share of ad requests the stand-in networks fill, 0 to 1\n"
         "  -h, --help          this text\n"
         "\n"
         "Scenes: " + (scenesLine.empty() ? std::string("(none found)") : scenesLine) + "\n"
         "Without --frames, --seconds or --script a headless run stops after 600 frames.\n";
}

// Returns nullopt on success. Fields set before a bad argument keep their new values, so the
// caller should not use the struct after an error. A repeated single-value option takes its last
// value, while the list options collect all of theirs.
std::optional<std::string> ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i on to the value, so the loop does not read it as an option. It takes whatever comes
    // next, even text starting with dashes: "--scene --dev" sets the scene to "--dev".
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) return nullptr;
      (void)name;
      return argv[++i];
    };
    // Turns the null that value gives at the end of the line into the error text; each branch
    // calls it before touching v.
    auto need = [&](const char* v) -> std::optional<std::string> {
      if (!v) return "missing value after " + a;
      return std::nullopt;
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--check-assets") {
      o.checkAssets = true;
    } else if (a == "--dev") {
      o.developer = true;
    } else if (a == "--dev-logs") {
      o.devLogs = true;
    } else if (a == "--online") {
      o.online = true;
    } else if (a == "--ad-sandbox" || a == "--ad-set" || a == "--ad-fill") {
      const char* v = value(a.c_str());
      if (auto e = need(v)) return e;
      if (a == "--ad-sandbox") {
        o.adSandbox = v;
      } else if (a == "--ad-set") {
        // Only the presence of "=" is checked here; the path and value are passed on as typed.
        if (!std::strchr(v, '=')) return std::string("--ad-set needs PATH=VALUE: ") + v;
        o.adSandboxSet.push_back(v);
      } else {
        char* end = nullptr;
        double d = std::strtod(v, &end);
        // *end must be the terminator, so "0.5x" is refused and not read as 0.5.
        if (!end || *end != '\0' || d < 0 || d > 1) return std::string("--ad-fill must be a number from 0 to 1: ") + v;
        // One share becomes six overrides, two networks times three formats: 0.5 adds
        // "max.interstitial.fill=0.5" and five more. They join the same list as --ad-set, in
        // command-line order.
        for (const char* net : {"max", "levelplay"})
          for (const char* f : {"interstitial", "rewarded", "banner"})
            o.adSandboxSet.push_back(std::string(net) + "." + f + ".fill=" + v);
      }
    } else if (a == "--scene" || a == "--script" || a == "--data-dir" || a == "--assets" ||
               a == "--screenshot" || a == "--ads-config" || a == "--promo") {
      const char* v = value(a.c_str());
      if (auto e = need(v)) return e;
      // An empty dataDir in Options means the default folder, so an explicit empty value is
      // refused here instead of silently meaning the same.
      if (a == "--data-dir" && !*v)
        return std::string("--data-dir needs a folder (leave the option out for the default one)");
      if (a == "--screenshot") {
        std::string f = v;
        // Names shorter than four characters get an empty extension, which keeps substr in range
        // and fails the test below.
        std::string ext = f.size() >= 4 ? f.substr(f.size() - 4) : "";
        // Lower-cased so that "shot.PNG" passes. The cast to unsigned char is needed because
        // tolower is undefined for negative char values.
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A size of exactly 4 is the bare ".png", which has no name in front of the extension.
        if (ext != ".png" || f.size() == 4 || f.back() == '/')
          return "--screenshot writes a PNG: the file name must end in .png (" + f + ")";
      }
      if (a == "--scene") o.scene = v;
      else if (a == "--script") o.script = v;
      else if (a == "--data-dir") o.dataDir = v;
      else if (a == "--assets") o.assetsDir = v;
      else if (a == "--ads-config") o.adsConfig = v;
      else if (a == "--promo") o.promo = v;
      else o.screenshot = v;
    } else if (a == "--seed" || a == "--frames" || a == "--seconds" || a == "--frame-time" ||
               a == "--quality") {
      const char* v = value(a.c_str());
      if (auto e = need(v)) return e;
      char* end = nullptr;
      double d = std::strtod(v, &end);
      // Negative numbers are refused for all five options, so the -1 defaults of frames, seconds
      // and quality still mean "not given".
      if (!end || *end != '\0' || d < 0) return "bad number for " + a + ": " + v;
      // All five go through a double, so exponent forms work too: "--frames 1e3" gives 1000.
      if (a == "--seed") o.seed = static_cast<unsigned long long>(d);
      else if (a == "--frames") o.frames = static_cast<int>(d);
      else if (a == "--seconds") o.seconds = d;
      else if (a == "--frame-time") {
        // Zero passed the common check above but is refused here, because a frame must have some
        // length; 0.25 itself is allowed.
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
        // A shorthand: "--collector X" stores the same pair as "--service collector=X".
        o.serviceSettings.emplace_back("collector", val);
      } else if (a == "--service") {
        // Split at the first "=", so the value may contain more of them: "a=b=c" gives key "a" and
        // value "b=c". An empty value is accepted, an empty key is not.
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
      // sscanf must fill both numbers, so "800" alone fails. The limits are inclusive: 64x64 and
      // 8192x8192 both pass.
      if (std::sscanf(v, "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192)
        return std::string("bad size: ") + v;
      o.width = w;
      o.height = h;
    } else if (a == "-h" || a == "--help") {
      // Help comes back through the error channel as the exact text "help", which the caller has
      // to tell apart from real errors. Arguments after it are not looked at, but a bad one before
      // it is reported first.
      return std::string("help");
    } else {
      // Words without dashes land here too, since the program takes no positional arguments.
      return "unknown option: " + a;
    }
  }
  return std::nullopt;
}
