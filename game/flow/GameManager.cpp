#include "game/flow/GameManager.h"

#include "platform/data/Registry.h"

#include <exception>
#include <stdexcept>

#include "game/flow/FacadeCalls.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

eng::Ref<GameManager> GameManager::instance;

namespace {

// [SECTION] forwarders
// The only places that reach the ads facade and the analytics service. Each one fails (throws)
// when its layer has no live single instance, exactly like a call on a missing instance; the
// pass-throughs below turn every failure into a log line. The ads and services layers plug in
// through FacadeCalls, which the menus and the level UI share, without any other game code
// knowing about them.

void ForwardShowAdsWithADLoading(float time, bool considerTime) {
  FacadeCalls::ShowAdsWithADLoading(time, considerTime);
}

void ForwardShowRewardedAds() { FacadeCalls::ShowRewardedAds(); }

void ForwardLogScreen(const std::string& str) { FacadeCalls::LogScreen(str); }

}  // namespace

void GameManager::Awake() { instance = this; }

void GameManager::TimeScale(float t) { eng::Time::timeScale = t; }

void GameManager::Analytics(std::string str) {
  try {
    ForwardLogScreen(str);
  } catch (...) {
    eng::Log::Info("No Analytics");
  }
}

void GameManager::ShowAds() {
  try {
    ForwardShowAdsWithADLoading(3.0f, true);
  } catch (const std::exception& e) {
    FacadeCalls::LogFailure("ShowAds", &e);
  } catch (...) {
    FacadeCalls::LogFailure("ShowAds", nullptr);
  }
}

void GameManager::ShowRewardedAds() {
  try {
    ForwardShowRewardedAds();
  } catch (const std::exception& e) {
    FacadeCalls::LogFailure("ShowRewardedAds", &e);
  } catch (...) {
    FacadeCalls::LogFailure("ShowRewardedAds", nullptr);
  }
}

REGISTER_COMPONENT(GameManager)
    .field("player", &GameManager::player)
    .field("isPicked", &GameManager::isPicked)
    .op("TimeScale", &GameManager::TimeScale)
    .op("Analytics", &GameManager::Analytics)
    .op("ShowAds", &GameManager::ShowAds)
    .op("ShowRewardedAds", &GameManager::ShowRewardedAds);
