/*
 * Runs a text script against the game from two shared tables, commands by name and dump fields by
 * key. LoadText checks each line against the command table and keeps its words; BeforeFrame then
 * calls handlers from the current line on until one answers Wait, one fails or the script ends. A
 * waiting handler is called again on the next BeforeFrame, with its call count and scratch state
 * carried over in the runner. expect and wait-until read values through DumpValue, so a newly
 * registered dump field can be tested at once. The tables belong to the process, not to one
 * runner, and other files fill them during static initialisation.
 */
#include "app/ScenarioRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/TimeLimit.h"
#include "platform/core/Log.h"
#include "platform/data/Inspect.h"
#include "platform/data/Registry.h"
#include "platform/input/InputScript.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Text.h"

using nlohmann::json;

void AddScenarioLevelCommands();

// [SECTION] tables

namespace {

// A negative maxArgs means no upper limit. The usage text serves twice: CommandUsages lists it,
// and LoadText shows it when the number of words is wrong.
struct CommandEntry {
  int minArgs = 0;
  int maxArgs = 0;
  std::string usage;
  ScenarioRunner::CommandFn fn;
};

struct Tables {
  std::map<std::string, CommandEntry> commands;
  // Dump fields keep their registration order, so dump lines read the same in every run.
  std::vector<std::pair<std::string, ScenarioRunner::DumpFn>> dump;
};

void AddBuiltins(Tables& t);

// Function-local statics are built on first use, so a registration from another file's static
// initialiser works whatever order the files are initialised in.
Tables& T() {
  static Tables t;
  static bool built = false;
  if (!built) {
    // Set before the two calls below, because RegisterCommand comes back through T(); with the
    // flag still false that would recurse without end.
    built = true;
    AddBuiltins(t);
    AddScenarioLevelCommands();  // app/ScenarioLevelCommands.cpp, before any feature's table
  }
  return t;
}

void Put(Tables& t, const std::string& name, int minArgs, int maxArgs, const std::string& usage,
         ScenarioRunner::CommandFn fn) {
  // A name registered again replaces the earlier entry. Built-ins go in on the first use of T(),
  // so a later registration under the same name wins.
  t.commands[name] = CommandEntry{minArgs, maxArgs, usage, std::move(fn)};
}

void PutDump(Tables& t, const std::string& key, ScenarioRunner::DumpFn fn) {
  for (auto& [k, f] : t.dump)
    if (k == key) {
      f = std::move(fn);
      return;
    }
  t.dump.emplace_back(key, std::move(fn));
}


// A dump value as scripts write it: strings bare, everything else as JSON.
std::string ValueText(const json& v) {
  // dump() would put quotes round a string. A missing path arrives as null and becomes the text
  // "null", so "expect PATH null" passes for it.
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

// A dump value matches a script's word when its text is the word, or, for a list, when one of
// its elements matches ("expect panels resultImg").
// Numbers compare as numbers, so 60 matches 60.0.
bool MatchesOne(const json& v, const std::string& word) {
  if (ValueText(v) == word) return true;
  double w = 0;
  return v.is_number() && ScenarioRunner::ParseDouble(word, w) && v.get<double>() == w;
}

// A list is never compared as a whole: an empty one matches nothing, not even "[]", and a list
// inside a list is compared by its JSON text.
bool Matches(const json& v, const std::string& word) {
  if (v.is_array()) {
    for (const json& e : v)
      if (MatchesOne(e, word)) return true;
    return false;
  }
  return MatchesOne(v, word);
}

// [SECTION] built-in commands (engine-level; the level commands are in app/ScenarioLevelCommands.cpp)

void AddBuiltins(Tables& t) {
  using R = ScenarioRunner::Result;
  using Call = ScenarioRunner::Call;

  Put(t, "wait", 1, 1, "wait SECONDS  -- game time; stalls while the game's time is stopped",
      [](Call& c) {
        double s = 0;
        if (!ScenarioRunner::ParseDouble(c.args[1], s) || s < 0) {
          c.error = "wait: not a number of seconds: " + c.args[1];
          return R::Fail;
        }
        // Only the first call fixes the due time; later calls compare with it. At game time 10,
        // "wait 1.5" stores 11.5 and goes on at the first frame that reaches it.
        if (c.calls == 1) c.scratch = eng::Time::timeD + s;
        // A small margin keeps float frame steps from adding one more frame.
        return eng::Time::timeD + 1e-9 >= c.scratch ? R::Next : R::Wait;
      });
  Put(t, "wait-real", 1, 1, "wait-real SECONDS  -- real time; goes on while the game is stopped",
      [](Call& c) {
        double s = 0;
        if (!ScenarioRunner::ParseDouble(c.args[1], s) || s < 0) {
          c.error = "wait-real: not a number of seconds: " + c.args[1];
          return R::Fail;
        }
        if (c.calls == 1) c.scratch = eng::Time::realtimeD + s;
        return eng::Time::realtimeD + 1e-9 >= c.scratch ? R::Next : R::Wait;
      });
  Put(t, "wait-frames", 1, 1, "wait-frames N  -- let N frames run", [](Call& c) {
    long long n = 0;
    if (!ScenarioRunner::ParseInt(c.args[1], n) || n < 0) {
      c.error = "wait-frames: not a frame count: " + c.args[1];
      return R::Fail;
    }
    // With N = 2, calls 1 and 2 answer Wait and call 3 goes on, so two frames run between; N = 0
    // goes on at once.
    return c.calls > n ? R::Next : R::Wait;
  });
  Put(t, "wait-until", 2, 3,
      "wait-until PATH VALUE [SECONDS]  -- until a dump value matches or a list holds it (default "
      "limit 30 s of real time)",
      [](Call& c) {
        double limit = 30;
        if (c.args.size() > 3 && (!ScenarioRunner::ParseDouble(c.args[3], limit) || limit < 0)) {
          c.error = "wait-until: not a number of seconds: " + c.args[3];
          return R::Fail;
        }
        // The engine's real time and the wall clock must both have passed the limit: headless,
        // the engine's real time is the frames' own, and they can outrun what the script waits
        // for on another thread (a download) when the machine is busy.
        if (c.calls == 1) {
          const eng::TimeLimit l = eng::TimeLimit::After(limit);
          c.scratch = l.realtime;
          c.scratch2 = l.wall;
        }
        json v = ScenarioRunner::DumpValue(c.args[1]);
        // Tested before the limit, so a value that matches on the last look still passes, and a
        // limit of 0 still gets one look.
        if (Matches(v, c.args[2])) return R::Next;
        if (eng::TimeLimit{c.scratch, c.scratch2}.Passed()) {
          c.error = "wait-until: " + c.args[1] + " is still " + ValueText(v) + ", not " + c.args[2];
          return R::Fail;
        }
        return R::Wait;
      });
  Put(t, "expect", 2, 2, "expect PATH VALUE  -- fail unless the dump value matches (or the list holds it)", [](Call& c) {
    json v = ScenarioRunner::DumpValue(c.args[1]);
    if (Matches(v, c.args[2])) return R::Next;
    c.error = "expect: " + c.args[1] + " is " + ValueText(v) + ", not " + c.args[2];
    return R::Fail;
  });
  Put(t, "dump", 0, 0, "dump  -- print one JSON line with the state of the level", [](Call& c) {
    c.runner.Print(ScenarioRunner::Dump().dump());
    return R::Next;
  });
  Put(t, "echo", 0, -1, "echo TEXT...  -- print the words", [](Call& c) {
    std::string s;
    for (size_t i = 1; i < c.args.size(); ++i) s += (i > 1 ? " " : "") + c.args[i];
    c.runner.Print(s);
    return R::Next;
  });
  Put(t, "quit", 0, 0, "quit  -- end the script here", [](Call& c) {
    c.runner.RequestQuit();
    return R::Next;
  });

  PutDump(t, "time", [](json& v) { v = eng::Time::timeD; });
  PutDump(t, "frame", [](json& v) { v = eng::Time::frameCount; });
  PutDump(t, "timeScale", [](json& v) { v = eng::Time::timeScale; });
}

}  // namespace

// [SECTION] script parsing

std::vector<std::string> SplitScenarioLine(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  // `have` marks that a word has begun even if it holds no characters, so "" yields an empty word
  // while a run of blanks yields none.
  bool inQuotes = false, have = false;
  for (char ch : line) {
    if (inQuotes) {
      // A closing quote does not end the word: a"b c"d is the one word ab cd. There is no escape,
      // so a word cannot hold a quote.
      if (ch == '"') inQuotes = false;
      else cur += ch;
      continue;
    }
    if (ch == '#') break;
    if (ch == '"') {
      inQuotes = true;
      have = true;
    } else if (ch == ' ' || ch == '\t' || ch == '\r') {
      if (have) out.push_back(cur);
      cur.clear();
      have = false;
    } else {
      cur += ch;
      have = true;
    }
  }
  if (have) out.push_back(cur);
  return out;
}

ScenarioRunner::ScenarioRunner() {
  T();
  // The listener holds `this` and may run on a worker thread, so it copies the line under the
  // lock, and the destructor must take it off before the runner goes.
  logListener_ = eng::Log::AddListener([this](eng::LogLevel, std::string_view l) {
    std::lock_guard<std::mutex> lock(logMutex_);
    log_.emplace_back(l);
  });
}

std::vector<std::string> ScenarioRunner::LogLines() const {
  std::lock_guard<std::mutex> lock(logMutex_);
  return log_;
}

ScenarioRunner::~ScenarioRunner() { eng::Log::RemoveListener(logListener_); }

bool ScenarioRunner::LoadFile(const std::string& path, std::string& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = path + ": cannot open the script";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return LoadText(ss.str(), path, err);
}

bool ScenarioRunner::LoadText(const std::string& text, const std::string& name, std::string& err) {
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    auto words = SplitScenarioLine(raw);
    if (words.empty()) continue;
    auto it = T().commands.find(words[0]);
    std::string where = name + ":" + std::to_string(number) + ": ";
    if (it == T().commands.end()) {
      err = where + "unknown command \"" + words[0] + "\"";
      return false;
    }
    int n = static_cast<int>(words.size()) - 1;
    const CommandEntry& e = it->second;
    if (n < e.minArgs || (e.maxArgs >= 0 && n > e.maxArgs)) {
      err = where + "usage: " + e.usage;
      return false;
    }
    lines.push_back(Line{number, std::move(words)});
  }
  // Reached only when every line passed, so a failed load leaves the earlier script and its
  // progress untouched, and a typo in the last line is reported before the first command runs.
  lines_ = std::move(lines);
  {
    std::lock_guard<std::mutex> lock(logMutex_);
    log_.clear();
  }
  scriptName_ = name;
  pc_ = 0;
  calls_ = 0;
  finished_ = lines_.empty();
  exitCode_ = 0;
  failure_.clear();
  quit_ = false;
  return true;
}

void ScenarioRunner::BeforeFrame() {
  // A script that keeps answering Next without end would hang the frame; no real one runs
  // anywhere near this many commands in one frame.
  for (int guard = 0; guard < 100000 && !finished_; ++guard) {
    if (quit_ || pc_ >= lines_.size()) {
      finished_ = true;
      return;
    }
    // A reference into lines_: a handler must not load another script into this runner while it
    // runs, as that would replace the words it is reading.
    const Line& line = lines_[pc_];
    auto it = T().commands.find(line.args[0]);
    Call call{*this, line.args, line.number, ++calls_, scratch_, scratch2_, {}};
    Result r = Result::Fail;
    if (it == T().commands.end()) {
      call.error = "unknown command \"" + line.args[0] + "\"";
    } else {
      try {
        r = it->second.fn(call);
      } catch (const std::exception& e) {
        call.error = std::string("command threw: ") + e.what();
        r = Result::Fail;
      }
    }
    // The handler worked on copies in `call`; they go back before the Wait return, or a waiting
    // command would lose its deadline.
    scratch_ = call.scratch;
    scratch2_ = call.scratch2;
    if (r == Result::Wait) return;
    if (r == Result::Fail) {
      failure_ = scriptName_ + ":" + std::to_string(line.number) + ": " +
                 (call.error.empty() ? line.args[0] + " failed" : call.error);
      std::fprintf(stderr, "scenario: %s\n", failure_.c_str());
      exitCode_ = 1;
      finished_ = true;
      return;
    }
    // The count and scratch must start at zero for the next line, since handlers do their setup
    // when calls is 1.
    ++pc_;
    calls_ = 0;
    scratch_ = 0;
    scratch2_ = 0;
  }
}

void ScenarioRunner::Print(const std::string& line) const {
  if (output_) {
    output_(line);
  } else {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
}

json ScenarioRunner::Dump() {
  json out = json::object();
  for (auto& [key, fn] : T().dump) {
    json v;
    try {
      fn(v);
    } catch (const std::exception& e) {
      // A field that throws turns into an error text, and the other fields are still filled.
      v = std::string("error: ") + e.what();
    }
    out[key] = std::move(v);
  }
  return out;
}

// Each lookup without '@' builds the whole dump and then walks it. For "tasks.0.ticked" it finds
// the key tasks, takes element 0 and finds ticked there. An empty path gives the whole dump.
json ScenarioRunner::DumpValue(const std::string& path) {
  if (!path.empty() && path[0] == '@') {
    json v;
    std::string err;
    if (!eng::data::InspectPath(path.substr(1), v, err)) return nullptr;
    return v;
  }
  json d = Dump();
  const json* cur = &d;
  std::stringstream ss(path);
  std::string part;
  while (std::getline(ss, part, '.')) {
    if (cur->is_object()) {
      auto it = cur->find(part);
      if (it == cur->end()) return nullptr;
      cur = &*it;
    } else if (cur->is_array()) {
      long long i = 0;
      if (!ScenarioRunner::ParseInt(part, i) || i < 0 || i >= static_cast<long long>(cur->size())) return nullptr;
      cur = &(*cur)[static_cast<size_t>(i)];
    } else {
      return nullptr;
    }
  }
  return *cur;
}

bool ScenarioRunner::ValueMatches(const json& v, const std::string& word) { return Matches(v, word); }
// The leading :: picks the file's own function; without it this one would call itself.
std::string ScenarioRunner::ValueText(const json& v) { return ::ValueText(v); }

void ScenarioRunner::RegisterCommand(const std::string& name, int minArgs, int maxArgs,
                                     const std::string& usage, CommandFn fn) {
  Put(T(), name, minArgs, maxArgs, usage, std::move(fn));
}

void ScenarioRunner::RegisterDumpField(const std::string& key, DumpFn fn) {
  PutDump(T(), key, std::move(fn));
}

std::vector<std::string> ScenarioRunner::CommandUsages() {
  std::vector<std::string> out;
  for (auto& [name, e] : T().commands) out.push_back(e.usage);
  return out;
}

bool ScenarioRunner::ParseDouble(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    // stod stops at the first character it cannot use, so "5s" gives 5 with one of two characters
    // used and is refused.
    return used == s.size();
  } catch (...) {
    return false;
  }
}

bool ScenarioRunner::ParseFinite(const std::string& s, double& out) {
  return ParseDouble(s, out) && std::isfinite(out);
}

bool ScenarioRunner::ParseInt(const std::string& s, long long& out) {
  try {
    size_t used = 0;
    out = std::stoll(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}
