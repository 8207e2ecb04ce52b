/*
 * Forwards scene-control calls to the ads facade and events to the analytics hook, inside a
 * catch-all: a missing facade or hook becomes an exception that ends the call and nothing more.
 */
#include "ads/mediation/AdsManager.h"

#include <stdexcept>

#include "ads/mediation/AddsCalling.h"
#include "platform/core/Random.h"
#include "services/VelaAnalytics.h"

std::function<void(const std::string&)> AdsManager::analyticsForward = &VelaAnalytics::Forward;

namespace {

AddsCalling& Facade() {
  AddsCalling* c = AddsCalling::Instance();
  if (!c) throw std::runtime_error("no ads facade instance");
  return *c;
}

template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (...) {
  }
}

}  // namespace

void AdsManager::Interstitial_Ad() { Guarded([] { Facade().ShowAds(); }); }

void AdsManager::Interstitial_Ad_WithAdLoading(float time, bool ConsiderTime) {
  Guarded([&] { Facade().ShowAdsWithADLoading(time, ConsiderTime); });
}

void AdsManager::Rewarded_Ad(std::function<void()> m_Reward) {
  Guarded([&] { Facade().ShowRewardedAds(std::move(m_Reward)); });
}

void AdsManager::Analytics(std::string str) {
  Guarded([&] {
    // The call goes through a copy, so a hook that replaces analyticsForward while running does
    // not destroy itself.
    auto fn = analyticsForward;
    if (!fn) throw std::runtime_error("no analytics instance");
    fn(str);
  });
}

void AdsManager::Rate_Us() { Guarded([] { Facade().ShowRating(); }); }

void AdsManager::ShowNativeRating(bool hasProbility) {
  Guarded([&] {
    // With hasProbility false the test short-circuits and no random value is drawn.
    if (!hasProbility || eng::Random::Value() < 0.5f) Facade().ShowNativeRating();
  });
}

void AdsManager::MoreGames() { Guarded([] { Facade().MoreGames(); }); }

// Uses the timed restriction, which lifts itself, not the facade's own RestrictAppOpen.
void AdsManager::RestrictAppOpen() { Guarded([] { Facade().RestrictAppOpenOnClickedEvents(); }); }

bool AdsManager::ProbabilityCheck(float val) { return eng::Random::Value() < val; }
