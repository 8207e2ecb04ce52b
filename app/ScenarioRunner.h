#pragma once
// Plays a text script against the running game, one command per line, for tests and bots:
//
//   wait 1.5              # seconds of game time (stalls while the game's time is stopped)
//   go Props/Dustbin      # place the player within reach, facing the object
//   press 2               # click the second context button
//   dump                  # one JSON line with the state of the level
//
// The program calls BeforeFrame once per frame, before eng::Engine::Step. Commands and dump fields
// are looked up by name in tables that any part of the program adds to (RegisterCommand,
// RegisterDumpField), so a new feature adds its own commands without editing this file. The
// command list is in docs/scenario-runner.md.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class ScenarioRunner {
 public:
  // What a command tells the runner after a call.
  enum class Result {
    Next,  // done: go on with the next line in this frame
    Wait,  // not done: call again before the next frame
    Fail,  // stop the script; `error` says why
  };

  // What a command handler sees. A command that waits is called again each frame with the same
  // context; `calls` counts the calls for this line (1 on the first), `scratch` keeps its state.
  struct Call {
    ScenarioRunner& runner;
    const std::vector<std::string>& args;  // args[0] is the command's name
    int line = 0;
    int calls = 0;
    double scratch = 0;
    std::string error;
  };
  using CommandFn = std::function<Result(Call&)>;
  // Adds one field to every dump line (and to the `expect` / `wait-until` paths).
  using DumpFn = std::function<void(nlohmann::json& value)>;

  ScenarioRunner();
  ~ScenarioRunner();
  ScenarioRunner(const ScenarioRunner&) = delete;
  ScenarioRunner& operator=(const ScenarioRunner&) = delete;

  // Reads a script; false with `err` ("FILE:LINE: ...") when it cannot be read or names an
  // unknown command or a wrong number of arguments.
  bool LoadFile(const std::string& path, std::string& err);
  // Same, from text (tests); `name` stands in for the file name in messages.
  bool LoadText(const std::string& text, const std::string& name, std::string& err);
  // Runs the commands due before this frame.
  void BeforeFrame();
  // True once the last command has run, a command failed, or `quit` ran.
  bool Finished() const { return finished_; }
  // 0 when every command succeeded, 1 when one failed.
  int ExitCode() const { return exitCode_; }
  // The line of the first failure, "" when none.
  const std::string& FailureText() const { return failure_; }

  // Where `dump`, `echo` and `setting get` lines go (stdout unless set).
  void SetOutput(std::function<void(const std::string&)> out) { output_ = std::move(out); }
  void Print(const std::string& line) const;
  // Log lines written since the script was loaded (some are written from worker threads).
  std::vector<std::string> LogLines() const;

  // The state every dump prints, as one JSON object.
  static nlohmann::json Dump();
  // The value at a dotted path of the dump ("tasks.0.ticked"), or of a live object's inspection
  // ("@Props/Dustbin:TrashBin.isTrashBinPicked"); null when absent.
  static nlohmann::json DumpValue(const std::string& path);
  // How `expect` compares: a value matches a word when its text is the word (strings bare, the
  // rest as JSON), a list when one of its elements does.
  static bool ValueMatches(const nlohmann::json& v, const std::string& word);
  static std::string ValueText(const nlohmann::json& v);
  // A whole word as a number (no trailing text); false leaves `out` unspecified.
  static bool ParseDouble(const std::string& s, double& out);
  // The same, refusing infinities and NaN (a value to compare against or to count with).
  static bool ParseFinite(const std::string& s, double& out);
  static bool ParseInt(const std::string& s, long long& out);

  // [SECTION] extension tables
  // `minArgs`/`maxArgs` count the words after the command's name (maxArgs -1: no limit).
  static void RegisterCommand(const std::string& name, int minArgs, int maxArgs,
                              const std::string& usage, CommandFn fn);
  static void RegisterDumpField(const std::string& key, DumpFn fn);
  // Usage lines of every command, sorted by name (for --help and docs).
  static std::vector<std::string> CommandUsages();

 private:
  struct Line {
    int number = 0;
    std::vector<std::string> args;
  };
  std::vector<Line> lines_;
  std::string scriptName_;
  size_t pc_ = 0;
  int calls_ = 0;
  double scratch_ = 0;
  bool finished_ = false;
  int exitCode_ = 0;
  std::string failure_;
  std::function<void(const std::string&)> output_;
  mutable std::mutex logMutex_;
  std::vector<std::string> log_;
  int logListener_ = 0;

  bool quit_ = false;

 public:
  // Ends the script after the current command (the `quit` command).
  void RequestQuit() { quit_ = true; }
};

// Splits a script line into words: blanks separate, "double quotes" keep blanks, # starts a
// comment outside quotes.
std::vector<std::string> SplitScenarioLine(const std::string& line);
