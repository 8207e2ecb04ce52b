#pragma once
// The crash-reporting stand-in: a fatal signal (SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL) writes
// "crash-<unix time>-<pid>.txt" into the folder given at installation, then the signal's default
// action ends the process as before. The report holds the signal, the time, the build and the
// stack (libunwind, local unwinding), all written by async-signal-safe code: no allocation, no
// locks, no stdio in the handler. The next start sends the waiting reports (OtlpUploader).
#include <string>
#include <vector>

namespace eng::sdk {

class CrashReporter {
 public:
  static constexpr const char* kPrefix = "crash-";
  static constexpr const char* kAnrPrefix = "anr-";

  // Installs the handlers (once per process; a later call only changes the folder and build).
  // Runs them on an alternate stack so that a stack overflow is reported too.
  static void Install(const std::string& folder, const std::string& build);
  static bool Installed();
  // The reports waiting in `folder` (crash and ANR reports), oldest first.
  static std::vector<std::string> Pending(const std::string& folder);
  // Writes a report of a kind that is not a signal (the ANR watchdog), in the same layout,
  // with the calling thread's stack. Answers the file's path ("" when it could not be written).
  static std::string WriteReport(const std::string& folder, const std::string& kind,
                                 const std::string& detail, const std::string& build);
};

}  // namespace eng::sdk
