#pragma once
// The platform log: plain lines at information, warning or error level. The game may switch it
// off as a whole; a developer option keeps it on regardless.
#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  static void Info(std::string_view line);
  static void Warning(std::string_view line);
  static void Error(std::string_view line);
  static void Write(LogLevel level, std::string_view line);

  // The global switch the game turns off; ignored while ForceOn is set.
  static void SetEnabled(bool on);
  static bool Enabled();
  static void SetForceOn(bool on);  // developer option: keep logs whatever the game asks
  // Replaces stderr as the output (tests capture lines); nullptr restores stderr.
  static void SetSink(std::function<void(LogLevel, std::string_view)> sink);
  // Also shows every line written (after the switch, whatever the sink) to `fn`, until removed.
  static int AddListener(std::function<void(LogLevel, std::string_view)> fn);
  static void RemoveListener(int id);
};

}  // namespace eng
