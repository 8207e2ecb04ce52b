/*
 * Starts the engine's subsystems one after another; problems from the scene source are kept for
 * the caller and do not stop the steps after it.
 */
#include "platform/Boot.h"

#include "platform/audio/Audio.h"
#include "platform/data/JsonSceneSource.h"
#include "platform/net/Http.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiInstall.h"

namespace eng {

std::vector<std::string> BootEngine(const BootOptions& opt) {
  std::vector<std::string> problems = data::InstallSceneSource(opt.assetsRoot);
  ui::Install();
  Physics::Install();
  Tween::Init();
  Http::Init();
  Audio::Init(opt.audioDevice);
  return problems;
}

}  // namespace eng
