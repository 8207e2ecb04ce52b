// Scenario commands that look into any object through the reflection registry, compare numbers,
// read the log, and stand in for what the platform reports:
//
//   inspect Props/Dustbin TrashBin.isTrashBinPicked   # {"inspect": ..., "value": true}
//   expect @Props/Dustbin:active true                  # "@PATH:KEY..." works in expect and wait-until
//   expect-near @Player:position.2 -2 0.05
//   expect-no-log "^E "                                # log lines since the script began
//   time-scale 0.5
//   device memory 1024
//   focus lost
#include <cmath>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/data/Inspect.h"
#include "platform/device/DeviceInfo.h"
#include "platform/input/Input.h"

namespace {

using R = ScenarioRunner::Result;
using Call = ScenarioRunner::Call;
using nlohmann::json;

// expect-near / -above / -below: the value must be a number.
R Compare(Call& c, const char* what, bool (*ok)(double v, double want, double tol)) {
  // The tolerance stays 0 for expect-above and expect-below, which take no third value and whose
  // tests ignore it.
  double want = 0, tol = 0;
  const auto number = &ScenarioRunner::ParseFinite;
  // The arguments are checked before the value is read, so a mistyped number is reported as such
  // and not as a failed comparison. A negative tolerance is refused because no distance could be
  // within it.
  if (!number(c.args[2], want) || (c.args.size() > 3 && (!number(c.args[3], tol) || tol < 0))) {
    // If the wanted number parses, the tolerance must be the bad one; parsing it again picks which
    // argument to quote.
    c.error = std::string(what) + ": not a number: " + (number(c.args[2], want) ? c.args[3] : c.args[2]);
    return R::Fail;
  }
  json v = ScenarioRunner::DumpValue(c.args[1]);
  // The JSON type decides: the text "5" or a true is refused and not converted.
  if (!v.is_number()) {
    c.error = std::string(what) + ": " + c.args[1] + " is " + ScenarioRunner::ValueText(v) + ", not a number";
    return R::Fail;
  }
  double got = v.get<double>();
  if (ok(got, want, tol)) return R::Next;
  // The wording is chosen by the command's name, and a name other than expect-near or expect-above
  // reads as "below". A new comparison built on this function needs its own wording here. The
  // tolerance is quoted for expect-near alone, whose registration requires that argument.
  c.error = std::string(what) + ": " + c.args[1] + " is " + ScenarioRunner::ValueText(v) + " (wanted " +
            (std::string(what) == "expect-near" ? c.args[2] + " +- " + c.args[3]
                                                : (std::string(what) == "expect-above" ? "above " : "below ") + c.args[2]) +
            ")";
  return R::Fail;
}

// One scan serves both commands: wantFound decides whether the first matching line means success
// or failure, and the end of the list means the opposite. The answer comes on the same call,
// without waiting for a line to appear.
R LogSearch(Call& c, bool wantFound) {
  std::regex re;
  // The pattern comes from the script, and std::regex throws on a malformed one. Catching it here
  // turns a typing mistake into an ordinary command failure.
  try {
    re = std::regex(c.args[1], std::regex::ECMAScript);
  } catch (const std::regex_error& e) {
    c.error = c.args[0] + ": bad pattern " + c.args[1] + ": " + e.what();
    return R::Fail;
  }
  const std::vector<std::string> lines = c.runner.LogLines();
  for (const std::string& l : lines)
    if (std::regex_search(l, re)) {
      // The search accepts a match anywhere in the line, so a pattern that must match from the
      // start needs its own ^, as in "^E ".
      if (wantFound) return R::Next;
      c.error = "expect-no-log: a log line matches " + c.args[1] + ": " + l;
      return R::Fail;
    }
  if (!wantFound) return R::Next;
  c.error = "expect-log: no log line of " + std::to_string(lines.size()) + " matches " + c.args[1];
  return R::Fail;
}

[[maybe_unused]] const bool kInspectCommands = [] {
  ScenarioRunner::RegisterCommand(
      "inspect", 1, 2, "inspect PATH [Component[.field]]  -- print an object's state or a component's fields as JSON",
      [](Call& c) {
        // Joins both arguments into one address: Props/Dustbin and TrashBin.isTrashBinPicked
        // become Props/Dustbin:TrashBin.isTrashBinPicked. Without the second argument the path
        // goes in alone. The joined form is also what the printed line shows under "inspect".
        std::string spec = c.args[1] + (c.args.size() > 2 ? ":" + c.args[2] : "");
        json v;
        std::string err;
        if (!eng::data::InspectPath(spec, v, err)) {
          c.error = "inspect: " + err;
          return R::Fail;
        }
        c.runner.Print(json{{"inspect", spec}, {"value", v}}.dump());
        return R::Next;
      });
  ScenarioRunner::RegisterCommand("expect-not", 2, 2, "expect-not PATH VALUE  -- fail when the value matches (or the list holds it)",
                                  [](Call& c) {
                                    json v = ScenarioRunner::DumpValue(c.args[1]);
                                    // The match test is the runner's shared one, so a list counts
                                    // as matching when it holds the value, and the command then
                                    // fails.
                                    if (!ScenarioRunner::ValueMatches(v, c.args[2])) return R::Next;
                                    c.error = "expect-not: " + c.args[1] + " is " + ScenarioRunner::ValueText(v);
                                    return R::Fail;
                                  });
  ScenarioRunner::RegisterCommand("expect-near", 3, 3, "expect-near PATH NUMBER TOLERANCE  -- fail unless |value - NUMBER| <= TOLERANCE",
                                  [](Call& c) {
                                    // The tests are passed as plain function pointers, so these
                                    // lambdas must not capture anything. The limit itself counts
                                    // as near: with 10 wanted and a tolerance of 2, both 8 and 12
                                    // pass.
                                    return Compare(c, "expect-near", [](double v, double w, double t) {
                                      return std::fabs(v - w) <= t;
                                    });
                                  });
  ScenarioRunner::RegisterCommand("expect-above", 2, 2, "expect-above PATH NUMBER  -- fail unless the value is greater",
                                  [](Call& c) {
                                    // Strictly greater: a value equal to the number fails, and
                                    // expect-below treats equality the same way.
                                    return Compare(c, "expect-above", [](double v, double w, double) { return v > w; });
                                  });
  ScenarioRunner::RegisterCommand("expect-below", 2, 2, "expect-below PATH NUMBER  -- fail unless the value is smaller",
                                  [](Call& c) {
                                    return Compare(c, "expect-below", [](double v, double w, double) { return v < w; });
                                  });
  ScenarioRunner::RegisterCommand("expect-log", 1, 1, "expect-log REGEX  -- fail unless a log line since the script began matches",
                                  [](Call& c) { return LogSearch(c, true); });
  ScenarioRunner::RegisterCommand("expect-no-log", 1, 1, "expect-no-log REGEX  -- fail when a log line since the script began matches",
                                  [](Call& c) { return LogSearch(c, false); });
  ScenarioRunner::RegisterCommand("time-scale", 1, 1, "time-scale FACTOR  -- set the game's time scale (0 stops game time)",
                                  [](Call& c) {
                                    double f = 0;
                                    // Both ends are allowed, so 0 and 100 pass. The check runs on
                                    // the double, before it is narrowed for the engine.
                                    if (!ScenarioRunner::ParseFinite(c.args[1], f) || f < 0 || f > 100) {
                                      c.error = "time-scale: not a factor from 0 to 100: " + c.args[1];
                                      return R::Fail;
                                    }
                                    // This is the engine's shared time scale, and the command does
                                    // not put the old one back; a script that slows time has to
                                    // set it again itself.
                                    eng::Time::timeScale = static_cast<float>(f);
                                    return R::Next;
                                  });
  ScenarioRunner::RegisterCommand("device", 2, 2, "device memory MB|real  -- what the device reports as its memory",
                                  [](Call& c) {
                                    if (c.args[1] != "memory") {
                                      c.error = "device: only \"memory\" can be set, not " + c.args[1];
                                      return R::Fail;
                                    }
                                    // Tested before the number is parsed, since the word would be
                                    // refused there. It hands over an empty optional instead of a
                                    // figure.
                                    if (c.args[2] == "real") {
                                      eng::DeviceInfo::SetMemoryOverrideMB(std::nullopt);
                                      return R::Next;
                                    }
                                    double mb = 0;
                                    // Whole megabytes from 1 to 10000000. The floor test refuses
                                    // 1024.5, and the upper bound keeps the cast to int well
                                    // inside its range.
                                    if (!ScenarioRunner::ParseFinite(c.args[2], mb) || mb < 1 || mb > 1e7 || mb != std::floor(mb)) {
                                      c.error = "device: not a number of megabytes: " + c.args[2];
                                      return R::Fail;
                                    }
                                    eng::DeviceInfo::SetMemoryOverrideMB(static_cast<int>(mb));
                                    return R::Next;
                                  });
  ScenarioRunner::RegisterCommand("focus", 1, 1, "focus lost|gained  -- the window loses or regains focus, as on alt-tab",
                                  [](Call& c) {
                                    if (c.args[1] == "lost") {
                                      // Losing focus has two receivers: the input layer first,
                                      // then the application callbacks. Regaining it goes to the
                                      // application alone.
                                      eng::Input::FeedFocusLost();
                                      eng::Engine::SendApplicationFocus(false);
                                    } else if (c.args[1] == "gained") {
                                      eng::Engine::SendApplicationFocus(true);
                                    } else {
                                      c.error = "focus: lost or gained, not " + c.args[1];
                                      return R::Fail;
                                    }
                                    return R::Next;
                                  });
  return true;
}();

}  // namespace
