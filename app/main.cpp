// The vostrel program: the game in a window, or headless for tests and bots.
#include <cstdio>
#include <string>

#include "app/Options.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/storage/DataFolder.h"

using namespace eng;

int main(int argc, char** argv) {
  Options opt;
  if (auto err = ParseOptions(argc, argv, opt)) {
    if (*err == "help") {
      std::fputs(UsageText(), stdout);
      return 0;
    }
    std::fprintf(stderr, "vostrel: %s\n%s", err->c_str(), UsageText());
    return 2;
  }
  Log::SetForceOn(opt.devLogs);
  Random::InitState(opt.seed);
  if (!opt.dataDir.empty()) DataFolder::SetOverride(opt.dataDir);
  Engine::headless = opt.headless;

  int frame = 0;
  while (!Engine::QuitRequested()) {
    Engine::Step(opt.frameTime);
    ++frame;
    if (opt.frames >= 0 && frame >= opt.frames) break;
    if (opt.seconds >= 0 && Time::timeD >= opt.seconds) break;
    if (opt.frames < 0 && opt.seconds < 0 && opt.headless) break;
  }
  Engine::SendApplicationQuit();
  Engine::Shutdown();
  return 0;
}
