/*
 * Routes the ad, rating, store and analytics calls through one replaceable table of functions.
 * Each public call copies its entry from the table, throws MissingLayer if the entry is empty, and
 * otherwise runs it. Callers that catch a failure hand it to LogFailure, which remembers the
 * missing layers it has reported until the table is replaced.
 */
#include "game/flow/FacadeCalls.h"

#include <set>
#include <stdexcept>

#include "ads/mediation/AddsCalling.h"
#include "platform/core/Log.h"
#include "services/VelaAnalytics.h"

namespace {

// Built on first use, so it is ready however early the first call comes.
FacadeCalls::Backend& B() {
  // Outlives exit-time destruction. The ad calls and analytics reach their layers from the start.
  static FacadeCalls::Backend* b = new FacadeCalls::Backend(FacadeCalls::Defaults());
  return *b;
}

[[noreturn]] void NoAds() { throw FacadeCalls::MissingLayer("no ads facade instance"); }
[[noreturn]] void NoAnalytics() { throw FacadeCalls::MissingLayer("no analytics instance"); }

std::set<std::string>& SaidMissing() {
  static auto* s = new std::set<std::string>();
  return *s;
}

AddsCalling& Facade() {
  AddsCalling* c = AddsCalling::Instance();
  if (!c) NoAds();
  return *c;
}

}  // namespace

FacadeCalls::Backend FacadeCalls::Defaults() {
  Backend b;
  // The facade is looked up at each call, so one created later is still found, and a missing one
  // throws only then.
  b.showAdsWithADLoading = [](float time, bool considerTime) { Facade().ShowAdsWithADLoading(time, considerTime); };
  b.showRewardedAds = [] { Facade().ShowRewardedAds(); };
  b.showRating = [] { Facade().ShowRating(); };
  b.moreGames = [] { Facade().MoreGames(); };
  b.logScreen = &VelaAnalytics::Forward;
  return b;
}

void FacadeCalls::SetBackend(Backend b) {
  B() = std::move(b);
  // A new backend starts with nothing reported, so its missing layers are logged again.
  SaidMissing().clear();
}

void FacadeCalls::LogFailure(const std::string& what, const std::exception* e) {
  // A null `e` casts to null and ends in the error line below, without a detail.
  if (auto* missing = dynamic_cast<const MissingLayer*>(e)) {
    // The insert succeeds only for a new name: if "ShowAds" fails twice for a missing layer, only
    // the first is logged.
    if (SaidMissing().insert(what).second)
      eng::Log::Info(what + " skipped: " + missing->what() + " (said once)");
    return;
  }
  eng::Log::Error(what + " failed" + (e ? std::string(": ") + e->what() : std::string()));
}

const FacadeCalls::Backend& FacadeCalls::backend() { return B(); }

void FacadeCalls::ShowAdsWithADLoading(float time, bool considerTime) {
  auto fn = B().showAdsWithADLoading;  // a copy: the call may replace the backend
  if (!fn) NoAds();
  fn(time, considerTime);
}

void FacadeCalls::ShowRewardedAds() {
  auto fn = B().showRewardedAds;
  if (!fn) NoAds();
  fn();
}

void FacadeCalls::ShowRating() {
  auto fn = B().showRating;
  if (!fn) NoAds();
  fn();
}

void FacadeCalls::MoreGames() {
  auto fn = B().moreGames;
  if (!fn) NoAds();
  fn();
}

void FacadeCalls::LogScreen(const std::string& str) {
  auto fn = B().logScreen;
  if (!fn) NoAnalytics();
  fn(str);
}
