#pragma once
// The local notifications package's stand-in. Scheduled notifications are kept in
// "notifications.json" in the data folder (title, text, due time in seconds since the Unix
// epoch), written atomically at each change, so they outlive the process as the phone's would.
// Initialise with cancelling withdraws every pending one. A due notification is delivered by
// the package's manager component (NotificationsManager) while the game runs: a toast panel in
// the window ("NotificationToast" template) and the desktop's notification service where
// notify-send is found; headless runs log it. Main thread.
#include <string>
#include <vector>

namespace eng::sdk {

struct LocalNotification {
  std::string title;
  std::string text;
  double due = 0;  // Unix seconds
  std::string smallIcon, largeIcon, data;
};

class LocalNotifications {
 public:
  static constexpr const char* kFileName = "notifications.json";
  static constexpr const char* kToastTemplate = "NotificationToast";

  // Starts the package; `cancelAll` withdraws every pending notification.
  static void Initialize(bool cancelAll);
  // Schedules one notification `delaySeconds` from now.
  static void Schedule(const std::string& title, const std::string& text, double delaySeconds,
                       const std::string& smallIcon = "", const std::string& largeIcon = "",
                       const std::string& customData = "");
  // Pending notifications, soonest first.
  static std::vector<LocalNotification> Pending();
  // Notifications delivered in this process, oldest first.
  static const std::vector<LocalNotification>& Delivered();
  // Delivers what is due (the manager calls it each frame).
  static void Poll();
  // The package's clock (Unix seconds), and a shift of it (scenario and tests: "3 hours later").
  static double Now();
  static void AdvanceClock(double seconds);
  // The toast on screen, if any: its title and text.
  static bool ToastShown(std::string* title = nullptr, std::string* text = nullptr);
  // Forgets the in-memory list, the clock shift and the deliveries (tests).
  static void Reset();
};

}  // namespace eng::sdk
