#pragma once
// The single door to the analytics service: starts the Firebase services once and logs free
// text as a valid event name. Game code reaches it only through its forwarders
// (GameManager.Analytics, MainMenuManager.Analytics, AdsManager.Analytics).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/sdk/firebase/FirebaseMessaging.h"

class VelaAnalytics : public eng::Component {
  VOSTREL_COMPONENT(VelaAnalytics)

  // The single instance; a second component neither replaces it nor is destroyed.
  static eng::Ref<VelaAnalytics> instance;
  static VelaAnalytics* Instance();
  // Whether an instance was ever set: LogScreen uses no instance state, so it keeps serving
  // after the instance's object is gone.
  static bool EverSet();

  void Awake() override;
  void Start() override;

  // Filters `str` into an event name, writes it to the log and logs the event.
  void LogScreen(std::string str);
  // The forwarders' call: fails (throws) while no instance was ever created.
  static void Forward(const std::string& str);
  // Starts the Firebase services (once per process; the start routine calls it).
  void InitCrashlytics();
  // Cloud messaging handlers (worker threads: they only write log lines, and use no instance).
  static void OnTokenReceived(const void* sender, const eng::sdk::TokenReceivedEventArgs& token);
  static void OnMessageReceived(const void* sender, const eng::sdk::MessageReceivedEventArgs& e);
  // Lets the next InitCrashlytics start the services again, unsubscribed (tests).
  static void ResetForTests();

 private:
  friend class VelaAnalyticsTest;
  // The event-name filter: trim leading ". 0-9", spaces to "_", other runs to one "_".
  static std::string Filter(const std::string& str);
  eng::Routine StartRoutine_();
};
