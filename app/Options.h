#pragma once
// Command line of the vostrel program.
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct Options {
  bool headless = false;
  bool checkAssets = false;
  bool developer = false;     // developer build: tools a player never sees (the ads test panel)
  bool devLogs = false;       // keep the platform log on whatever the game asks
  bool online = false;        // the network counts as reachable (no offline prompt)
  std::string scene;          // start here instead of the build's first scene
  std::string script;         // scenario runner commands
  std::string dataDir;
  std::string assetsDir;
  std::string screenshot;     // write a PNG after the last frame
  unsigned long long seed = 1;
  int frames = -1;            // stop after this many frames
  double seconds = -1;        // stop after this much game time
  double frameTime = 1.0 / 60.0;
  int width = 1280, height = 720;
  int quality = -1;
  // Remote ad configuration: an http(s) address, a file to serve on 127.0.0.1, or "none";
  // empty: the packaged config/AdIds.json, served.
  std::string adsConfig;
  // In-house promotion folder to serve on 127.0.0.1, or "none"; empty: the packaged assets/promo.
  std::string promo;
  std::string adSandbox;              // ad sandbox options file (default assets/config/adsandbox.json)
  std::vector<std::string> adSandboxSet;  // ad sandbox overrides, "path=value", in order
  // Services and their stand-ins: --collector URL, --service KEY=VALUE (any key of
  // config/services.json), --push-token TEXT and --push-message SENDER (raised at start).
  std::vector<std::pair<std::string, std::string>> serviceSettings;
  std::vector<std::string> pushTokens;
  std::vector<std::string> pushMessages;
};

// Parses argv; returns an error text for a bad command line.
std::optional<std::string> ParseOptions(int argc, char** argv, Options& out);
const char* UsageText();
// --help: the usage, every option, and the scenes that can be started.
std::string HelpText(const std::vector<std::string>& scenes);
