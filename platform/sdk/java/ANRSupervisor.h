#pragma once
// The app's Java class "ANRSupervisor", native here: "create" prepares the supervisor, "start"
// starts a watchdog thread (once: a second start keeps the running one). The frame loop beats
// at each frame's input stage; when no beat comes for longer than the limit ("anrLimitSeconds",
// 5 s by default), the watchdog writes an ANR report into the data folder, and when the main
// thread runs again it logs an error line with the stall's length and logs the analytics event
// "ANR". "generateANROnMainThreadTEST" stalls the main thread past the limit.
namespace eng::sdk {

class ANRSupervisor {
 public:
  static constexpr const char* kClassName = "ANRSupervisor";

  // Puts the class into the Java bridge's registry (done at start-up; tests that removed it).
  static void RegisterJavaClass();
  static void create();
  static void start();
  // Blocks the calling (main) thread for `seconds` (the diagnostic stall).
  static void Stall(double seconds);
  static bool running();
  // Watchdog threads started in this process (a second start starts none).
  static int threadsStarted();
  // Stalls reported in this process, and the length of the last one.
  static int stallsReported();
  static double lastStallSeconds();
  // Stops the watchdog (engine shutdown does too; a later start starts it again).
  static void Stop();
};

}  // namespace eng::sdk
