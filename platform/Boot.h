#pragma once
// Brings the engine layer up in the order the frame relies on: scene data (asset root, layers,
// build list, scene source), input and UI, physics, tweens, HTTP, audio. The program and the
// tests that play real scenes both start here.
#include <string>
#include <vector>

namespace eng {

struct BootOptions {
  std::string assetsRoot;  // "" = the packaged assets
  bool audioDevice = false;  // open the sound device (windowed runs)
};

// Returns the problems found in the configuration files (each also logged); the engine runs
// with defaults for anything that could not be read.
std::vector<std::string> BootEngine(const BootOptions& opt);

}  // namespace eng
