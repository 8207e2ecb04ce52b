// Scenario commands and dump fields of the two network adapters and the ad sandbox behind them.
//
//   wait-until adShown.network max 20
//   ad-close                 # press the ad's close button as soon as it shows (waits for it)
//   ad-close now             # skip the ad at once (a rewarded ad then pays nothing)
//   ad-close if-shown        # the same as ad-close when an ad is up, nothing otherwise
//   expect max.initialised true
//   expect levelplay.events RewardedVideoClosed
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "ads/mediation/AddIds.h"
#include "ads/mediation/AppLovinAdsManager.h"
#include "ads/mediation/LevelPlayAdsManager.h"
#include "app/ScenarioPromoCommands.h"
#include "app/ScenarioRunner.h"
#include "platform/sdk/adsandbox/AdSandbox.h"
#include "platform/sdk/levelplay/IronSource.h"
#include "platform/sdk/max/MaxSdk.h"

namespace {

using R = ScenarioRunner::Result;
using Call = ScenarioRunner::Call;
using nlohmann::json;
using eng::sdk::AdSandbox;

json Events(const AdapterEventLog& log) {
  json a = json::array();
  for (auto& e : log.events()) a.push_back(e);
  return a;
}

json Units(eng::sdk::AdNet n) {
  json a = json::array();
  for (auto& u : AdSandbox::Get().Units(n))
    a.push_back({{"format", eng::sdk::AdFormatName(u.format)}, {"unit", u.unit}, {"ready", u.ready},
                 {"loading", u.loading}, {"last", u.lastResult}, {"requests", u.requests}, {"fills", u.fills}});
  return a;
}

R AdClose(Call& c) {
  AdSandbox& s = AdSandbox::Get();
  const std::string word = c.args.size() > 1 ? c.args[1] : "";
  if (!word.empty() && word != "now" && word != "if-shown") {
    c.error = "ad-close: it takes 'now' or 'if-shown', not " + word;
    return R::Fail;
  }
  if (!s.shown()) {
    // No network ad up: the in-house full-screen ad may stand in for it.
    switch (ClosePromoFullScreen()) {
      case PromoFullScreen::Closed: return R::Next;
      case PromoFullScreen::Waiting: return R::Wait;
      case PromoFullScreen::None: break;
    }
    if (word == "if-shown") return R::Next;
    c.error = "ad-close: no full-screen ad is shown";
    return R::Fail;
  }
  const bool now = word == "now";
  if (!now && s.Countdown() > 0) return R::Wait;  // the close button is not there yet
  s.Close(now);
  return R::Next;
}

R AdClick(Call& c) {
  AdSandbox& s = AdSandbox::Get();
  if (s.shown()) {
    s.ClickShown();
  } else if (s.VisibleBanner()) {
    s.ClickBanner();
  } else {
    c.error = "ad-click: no ad or banner is shown";
    return R::Fail;
  }
  return R::Next;
}

[[maybe_unused]] const bool kRegistered = [] {
  ScenarioRunner::RegisterCommand("ad-close", 0, 1,
                                  "ad-close [now|if-shown]  -- close the shown full-screen ad once its close button is up (now: skip it at once; if-shown: nothing when none is up)",
                                  &AdClose);
  ScenarioRunner::RegisterCommand("ad-click", 0, 0, "ad-click  -- click the shown ad's call to action, or the banner", &AdClick);

  // "max": the AppLovin adapter and its SDK: started, ready per format, the banner as set up,
  // the load routines, rewards paid and refused, the last events handled in order.
  ScenarioRunner::RegisterDumpField("max", [](json& v) {
    AppLovinAdsManager* m = AppLovinAdsManager::Instance();
    if (!m) {
      v = nullptr;
      return;
    }
    MaxSdk::BannerSetup b = MaxSdk::Banner(AddIds::AppLovinBannerId);
    v = {{"initialised", MaxSdk::IsInitialized()},
         {"startupWaiting", m->startupWaiting()},
         {"interstitialReady", m->IsInterstitialLoaded()},
         {"rewardedReady", m->IsRewardedLoaded()},
         {"banner", b.exists ? json{{"shown", b.shown}, {"width", b.width}, {"adaptive", b.adaptive}} : json(nullptr)},
         {"loadRoutines", m->loadRoutinesStarted()},
         {"rewardsPaid", m->rewardsPaid()},
         {"rewardsRefused", m->rewardsRefused()},
         {"units", Units(eng::sdk::AdNet::Max)},
         {"events", Events(m->eventLog())}};
  });

  // "levelplay": the same for the LevelPlay adapter, with the pause state the SDK was told.
  ScenarioRunner::RegisterDumpField("levelplay", [](json& v) {
    LevelPlayAdsManager* m = LevelPlayAdsManager::Instance();
    if (!m) {
      v = nullptr;
      return;
    }
    IronSourceAgent* a = IronSource::Agent();
    v = {{"started", m->sdkStarted()},
         {"initialised", AdSandbox::Get().IsInitialized(eng::sdk::AdNet::LevelPlay)},
         {"interstitialReady", m->IsInterstitialLoaded()},
         {"rewardedReady", m->IsRewardedLoaded()},
         {"paused", a->paused()},
         {"banner", a->hasBanner() ? json(a->bannerSize().description) : json(nullptr)},
         {"loadRoutines", m->loadRoutinesStarted()},
         {"rewardsPaid", m->rewardsPaid()},
         {"rewardsRefused", m->rewardsRefused()},
         {"units", Units(eng::sdk::AdNet::LevelPlay)},
         {"events", Events(m->eventLog())}};
  });

  // "adShown": the full-screen ad on screen (null when none) with its countdown.
  ScenarioRunner::RegisterDumpField("adShown", [](json& v) {
    const auto& ad = AdSandbox::Get().shown();
    if (!ad) {
      v = nullptr;
      return;
    }
    v = {{"network", eng::sdk::AdNetName(ad->net)},
         {"format", eng::sdk::AdFormatName(ad->format)},
         {"unit", ad->unit},
         {"networkName", ad->info.networkName},
         {"countdown", std::ceil(AdSandbox::Get().Countdown())}};
  });

  // "adBanner": the banner drawn (null when none): network, size in dp, adaptive.
  ScenarioRunner::RegisterDumpField("adBanner", [](json& v) {
    auto b = AdSandbox::Get().VisibleBanner();
    if (!b) {
      v = nullptr;
      return;
    }
    v = {{"network", eng::sdk::AdNetName(b->net)},
         {"networkName", b->networkName},
         {"width", b->spec.widthDp},
         {"height", b->spec.heightDp},
         {"adaptive", b->spec.adaptive}};
  });

  // "adSandbox": events raised so far and waiting, and whether the state panel is open.
  ScenarioRunner::RegisterDumpField("adSandbox", [](json& v) {
    AdSandbox& s = AdSandbox::Get();
    v = {{"raised", s.History().size()}, {"pending", s.PendingEvents()}, {"statePanel", s.StatePanelOpen()}};
  });
  return true;
}();

}  // namespace
