// Scenario commands and dump fields of the services: focus changes, the network cut and restored,
// push-messaging raises, the main thread stalled, dialog buttons pressed, the notification clock
// moved on, and the analytics queue flushed.
//
//   focus lost
//   notifications-advance 10800
//   expect notifications.delivered 1
//   network off
//   wait-until dialog.title "No Internet!"
//   dialog-press Retry
#include <string>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/TimeLimit.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/firebase/FirebaseAnalytics.h"
#include "platform/sdk/firebase/FirebaseMessaging.h"
#include "platform/sdk/java/ANRSupervisor.h"
#include "platform/sdk/notifications/LocalNotifications.h"
#include "platform/sdk/popups/PopupHost.h"

namespace {

using R = ScenarioRunner::Result;
using Call = ScenarioRunner::Call;
using nlohmann::json;

R Focus(Call& c) {
  const std::string& a = c.args[1];
  if (a != "lost" && a != "gained") {
    c.error = "focus: lost or gained, not " + a;
    return R::Fail;
  }
  eng::Engine::SendApplicationFocus(a == "gained");
  return R::Next;
}

// off and on force a fixed answer, while auto passes an empty optional and so ends the override.
// Any other word fails and changes nothing.
R Network(Call& c) {
  const std::string& a = c.args[1];
  if (a == "off") eng::Reachability::SetOverride(false);
  else if (a == "on") eng::Reachability::SetOverride(true);
  else if (a == "auto") eng::Reachability::SetOverride(std::nullopt);
  else {
    c.error = "network: off, on or auto, not " + a;
    return R::Fail;
  }
  return R::Next;
}

R Stall(Call& c) {
  double s = 0;
  // ParseFinite matters here: NaN would pass both range tests, since each comparison with it is
  // false. The bounds themselves are allowed, so 0 and 120 pass and 121 fails.
  if (!ScenarioRunner::ParseFinite(c.args[1], s) || s < 0 || s > 120) {
    c.error = "stall: seconds from 0 to 120, not " + c.args[1];
    return R::Fail;
  }
  eng::sdk::ANRSupervisor::Stall(s);
  return R::Next;
}

R DialogPress(Call& c) {
  // Press answers false both when no dialog is up and when the label is not on it, so Current is
  // asked afterwards to choose the message.
  if (!eng::sdk::PopupHost::Press(c.args[1])) {
    c.error = eng::sdk::PopupHost::Current() ? "dialog-press: the dialog has no button \"" + c.args[1] + "\""
                                             : "dialog-press: no dialog is shown";
    return R::Fail;
  }
  return R::Next;
}

R NotificationsAdvance(Call& c) {
  double s = 0;
  // Zero is allowed and negative values are refused, so the command cannot turn the clock back.
  if (!ScenarioRunner::ParseFinite(c.args[1], s) || s < 0) {
    c.error = "notifications-advance: seconds, not " + c.args[1];
    return R::Fail;
  }
  eng::sdk::LocalNotifications::AdvanceClock(s);
  return R::Next;
}

// Waits (real time) until the collector has acknowledged every queued event.
R AnalyticsFlush(Call& c) {
  double limit = 30;
  // The limit is optional, so args holds one or two words. A limit of 0 is refused here, unlike in
  // wait-until.
  if (c.args.size() > 1 && (!ScenarioRunner::ParseFinite(c.args[1], limit) || limit <= 0)) {
    c.error = "analytics-flush: seconds, not " + c.args[1];
    return R::Fail;
  }
  // The deadline is wall-clock time, so neither a stopped game nor fast frames move it; it is
  // fixed on the first call and kept in scratch.
  if (c.calls == 1) c.scratch = eng::TimeLimit::WallSeconds() + limit;
  // Asking for one event is enough to tell whether the queue is empty. This comes before the
  // deadline test, so a queue that empties by the last look still passes.
  if (eng::sdk::FirebaseAnalytics::Pending(1).empty()) return R::Next;
  if (eng::TimeLimit::WallSeconds() > c.scratch) {
    c.error = "analytics-flush: events still queued after " + std::to_string(limit) + " s";
    return R::Fail;
  }
  return R::Wait;
}

// Initialising this constant runs the registrations at program start, so the commands are in the
// table before a script is loaded. Its value has no use of its own.
[[maybe_unused]] const bool kRegistered = [] {
  ScenarioRunner::RegisterCommand("focus", 1, 1, "focus lost|gained  -- the app loses or gains focus", &Focus);
  ScenarioRunner::RegisterCommand("network", 1, 1, "network off|on|auto  -- cut, restore or stop overriding the internet", &Network);
  ScenarioRunner::RegisterCommand("push-token", 1, 1, "push-token TEXT  -- cloud messaging raises a registration token", [](Call& c) {
    eng::sdk::FirebaseMessaging::RaiseToken(c.args[1]);
    return R::Next;
  });
  ScenarioRunner::RegisterCommand("push-message", 1, 1, "push-message SENDER  -- cloud messaging raises a message", [](Call& c) {
    eng::sdk::FirebaseMessaging::RaiseMessage(c.args[1]);
    return R::Next;
  });
  ScenarioRunner::RegisterCommand("stall", 1, 1, "stall SECONDS  -- block the main thread (the ANR diagnostic)", &Stall);
  ScenarioRunner::RegisterCommand("dialog-press", 1, 1, "dialog-press LABEL  -- press a button of the shown dialog", &DialogPress);
  ScenarioRunner::RegisterCommand("notifications-advance", 1, 1,
                                  "notifications-advance SECONDS  -- move the notifications' clock on", &NotificationsAdvance);
  ScenarioRunner::RegisterCommand("analytics-flush", 0, 1,
                                  "analytics-flush [SECONDS]  -- wait until the collector took every queued event", &AnalyticsFlush);

  // "dialog": the native dialog on screen, or null.
  ScenarioRunner::RegisterDumpField("dialog", [](json& v) {
    const eng::sdk::PopupSpec* p = eng::sdk::PopupHost::Current();
    // With no dialog the whole field is null, so "expect dialog null" passes, and so does the same
    // test on a path below it such as dialog.title.
    if (!p) {
      v = nullptr;
      return;
    }
    json buttons = json::array();
    for (auto& b : p->buttons)
      if (!b.label.empty()) buttons.push_back(b.label);
    // Each inner pair starts with a string, so the JSON library makes an object of this list and
    // not an array.
    v = {{"kind", p->kind}, {"title", p->title}, {"message", p->message}, {"buttons", buttons},
         {"waiting", eng::sdk::PopupHost::Waiting()}};
  });
  // "notifications": pending reminders (seconds until due), deliveries of this run, the toast.
  ScenarioRunner::RegisterDumpField("notifications", [](json& v) {
    json pending = json::array();
    // Read once, so that every entry is measured from the same moment.
    double now = eng::sdk::LocalNotifications::Now();
    // Adding 0.5 before the cut to a whole number rounds to the nearest second: 10.4 s gives 10
    // and 10.6 s gives 11. A reminder overdue by 0.2 s gives 0.
    for (auto& n : eng::sdk::LocalNotifications::Pending())
      pending.push_back({{"title", n.title}, {"text", n.text}, {"inSeconds", static_cast<long long>(n.due - now + 0.5)}});
    std::string text;
    bool toast = eng::sdk::LocalNotifications::ToastShown(nullptr, &text);
    v = {{"pending", pending},
         {"delivered", eng::sdk::LocalNotifications::Delivered().size()},
         {"toast", toast ? json(text) : json(nullptr)}};
  });
  // "analytics": events still queued, the names of the last ten, and events logged this run.
  ScenarioRunner::RegisterDumpField("analytics", [](json& v) {
    json last = json::array();
    for (auto& e : eng::sdk::FirebaseAnalytics::Pending(10)) last.push_back(e.name);
    // The large argument, 1,048,576, stands for no practical limit, while the list above asks for
    // ten at most.
    v = {{"queued", eng::sdk::FirebaseAnalytics::Pending(1u << 20).size()},
         {"last", last},
         {"logged", eng::sdk::FirebaseAnalytics::loggedCount()},
         {"acknowledged", eng::sdk::FirebaseAnalytics::acknowledged()}};
  });
  ScenarioRunner::RegisterDumpField("network", [](json& v) { v = eng::Reachability::Reachable(); });
  ScenarioRunner::RegisterDumpField("anr", [](json& v) {
    v = {{"running", eng::sdk::ANRSupervisor::running()},
         {"stalls", eng::sdk::ANRSupervisor::stallsReported()},
         {"lastSeconds", eng::sdk::ANRSupervisor::lastStallSeconds()}};
  });
  return true;
}();

}  // namespace
