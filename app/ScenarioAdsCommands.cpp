// Scenario commands and dump fields of the ads layer: the facade's decisions, the eligibility
// counters, the prompt and the time scale it holds, the banner, the remote configuration.
//
//   ad-trigger pause        # press the level's pause button (it asks for an interstitial)
//   ad-trigger task         # what a completed task line asks: an interstitial behind the prompt
//   app-resume              # the app loses focus and comes back (an app-open attempt follows)
//   expect ads.lastOutcome "no network ad: loads requested, no in-house ad"
#include <string>

#include <nlohmann/json.hpp>

#include "ads/mediation/AdLoadingPrompt.h"
#include "ads/mediation/AdNetworks.h"
#include "ads/mediation/AddIds.h"
#include "ads/mediation/Adds.h"
#include "ads/mediation/AddsCalling.h"
#include "ads/mediation/AdsProvider.h"
#include "app/ScenarioRunner.h"
#include "game/flow/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/InputScript.h"
#include "platform/storage/SettingsStore.h"

namespace {

using R = ScenarioRunner::Result;
using Call = ScenarioRunner::Call;
using nlohmann::json;

// The game's buttons that ask for ads, by the word scripts use.
const char* ButtonPath(const std::string& which) {
  if (which == "pause") return "Canvas/PauseBtn";   // level: interstitial behind the prompt
  if (which == "skip") return "Canvas/SkipBtn";     // level: rewarded
  if (which == "coins") return "Canvas/CoinBtn";    // main menu: rewarded
  if (which == "play") return "Canvas/PlayBtn";     // main menu: interstitial behind the prompt
  return nullptr;
}

R AdTrigger(Call& c) {
  const std::string& which = c.args[1];
  if (c.calls == 1) {
    if (which == "task") {
      GameManager* gm = GameManager::Instance();
      if (!gm) {
        c.error = "ad-trigger task: no level (GameManager) in this scene";
        return R::Fail;
      }
      gm->ShowAds();
      return R::Next;
    }
    const char* path = ButtonPath(which);
    if (!path) {
      c.error = "ad-trigger: unknown button " + which + " (task, pause, skip, coins, play)";
      return R::Fail;
    }
    if (!eng::InputScript::Click(path)) {
      c.error = std::string("ad-trigger: ") + path + " is not on screen";
      return R::Fail;
    }
    return R::Wait;
  }
  return eng::InputScript::busy() ? R::Wait : R::Next;
}

// Focus lost and paused on one frame, resumed and focused on the next.
R AppResume(Call& c) {
  if (c.calls == 1) {
    eng::Engine::SendApplicationFocus(false);
    eng::Engine::SendApplicationPause(true);
    return R::Wait;
  }
  eng::Engine::SendApplicationPause(false);
  eng::Engine::SendApplicationFocus(true);
  return R::Next;
}

[[maybe_unused]] const bool kRegistered = [] {
  ScenarioRunner::RegisterCommand(
      "ad-trigger", 1, 1, "ad-trigger task|pause|skip|coins|play  -- press a button of the game that asks for an ad",
      &AdTrigger);
  ScenarioRunner::RegisterCommand("app-resume", 0, 0,
                                  "app-resume  -- the app goes to the background and comes back", &AppResume);

  // "ads": the facade's state; null without the ads layer.
  ScenarioRunner::RegisterDumpField("ads", [](json& v) {
    AddsCalling* c = AddsCalling::Instance();
    Adds* a = Adds::Instance();
    if (!c && !a) {
      v = nullptr;
      return;
    }
    v = json::object();
    v["Show_Ads"] = eng::SettingsStore::GetInt("Show_Ads");
    v["missCount"] = AddIds::AdsMissCount;
    v["callCount"] = AddsCalling::callCountNow();
    AdLoadingPrompt* p = AdLoadingPrompt::Instance();
    v["prompt"] = p && p->shown();
    v["timeHeld"] = c && c->timeHeld();
    v["heldTimeScale"] = c ? c->heldTimeScale() : 1.0f;
    v["lastRequest"] = c ? c->lastRequest() : std::string();
    v["lastOutcome"] = c ? c->lastOutcome() : std::string();
    v["requests"] = c ? c->requestCount() : 0;
    v["banner"] = c ? c->bannerState() : std::string();
    v["canShowAppOpen"] = c && c->canShowAppOpenNow();
    v["rewardPending"] = static_cast<bool>(AddsCalling::Reward);
    if (a) {
      v["bannerType"] = ToString(a->Banner);
      v["disableAds"] = ToString(a->DisableAds);
      v["disableInhouse"] = ToString(a->DisableInhouse);
      v["prefKey"] = ToString(a->PrefKey);
      v["bannerPrefKey"] = ToString(a->BannerPrefKey);
      v["percentage"] = ToString(a->Ads);
    }
    v["jsonLoaded"] = AdsProvider::Is_JsonLoaded;
    v["idsMatched"] = AdsProvider::IdsMatched;
    v["networks"] = json::array();
    if (AdNetworks::Get(AdNetwork::AppLovin)) v["networks"].push_back("AppLovin");
    if (AdNetworks::Get(AdNetwork::LevelPlay)) v["networks"].push_back("LevelPlay");
  });
  return true;
}();

}  // namespace
