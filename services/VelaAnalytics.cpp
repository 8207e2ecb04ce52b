/*
 * Turns free text into analytics events and sets up Firebase. Start runs a routine that calls
 * InitCrashlytics, which begins an asynchronous dependency check and subscribes the messaging
 * handlers only if the check reports Available. Logging takes a separate path that does not wait
 * for this: Forward demands that an instance once existed, then the text goes through Filter to
 * the log and to FirebaseAnalytics. The flags are process-wide rather than members, so they
 * outlast the component.
 */
#include "services/VelaAnalytics.h"

#include "platform/data/Registry.h"

#include <atomic>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/sdk/firebase/FirebaseAnalytics.h"
#include "platform/sdk/firebase/FirebaseApp.h"

using namespace eng::sdk;

eng::Ref<VelaAnalytics> VelaAnalytics::instance;

namespace {
// Stays true once set, even through ResetForTests, whereas `instance` can become empty.
std::atomic<bool> g_everSet{false};
std::atomic<bool> g_started{false};  // the services start once per process
}  // namespace

VelaAnalytics* VelaAnalytics::Instance() { return instance.Get(); }
bool VelaAnalytics::EverSet() { return g_everSet.load(); }

void VelaAnalytics::Awake() {
  if (!instance) {
    instance = this;
    g_everSet = true;
  }
}

void VelaAnalytics::Start() { StartRoutine(StartRoutine_()); }

eng::Routine VelaAnalytics::StartRoutine_() {
  InitCrashlytics();
  co_await eng::NextFrame{};
}

std::string VelaAnalytics::Filter(const std::string& str) {
  size_t start = 0;
  // "3. Level 12 - Won!" loses "3. " here and ends as "Level_12___Won_": spaces are converted one
  // by one and do not count as part of a run, so " - " gives three underscores. Text made only of
  // digits, dots and spaces gives an empty name.
  while (start < str.size() && (str[start] == '.' || str[start] == ' ' || (str[start] >= '0' && str[start] <= '9')))
    ++start;
  std::string out;
  out.reserve(str.size() - start);
  bool inRun = false;
  for (size_t i = start; i < str.size(); ++i) {
    char c = str[i] == ' ' ? '_' : str[i];
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (keep) {
      out += c;
      inRun = false;
    } else if (!inRun) {
      out += '_';  // a run of other characters (each byte of a multi-byte one too) is one "_"
      inRun = true;
    }
  }
  return out;
}

void VelaAnalytics::LogScreen(std::string str) {
  std::string name = Filter(str);
  eng::Log::Info(name);
  FirebaseAnalytics::LogEvent(name);
}

void VelaAnalytics::Forward(const std::string& str) {
  if (!EverSet()) throw std::runtime_error("no analytics instance");
  // LogScreen reads no member: the call is the same through any (or a gone) instance.
  VelaAnalytics* v = Instance();
  if (v) {
    v->LogScreen(str);
  } else {
    std::string name = Filter(str);
    eng::Log::Info(name);
    FirebaseAnalytics::LogEvent(name);
  }
}

void VelaAnalytics::InitCrashlytics() {
  // The exchange sets the flag and reads its old value in one step, so of two simultaneous calls
  // only one goes on. The flag stays set when the dependency check fails, so a later call does not
  // try again.
  if (g_started.exchange(true)) return;
  auto task = FirebaseApp::CheckAndFixDependenciesAsync();
  task->ContinueWith([](DependencyStatus status) {
    if (status == DependencyStatus::Available) {
      FirebaseApp::DefaultInstance();
      // The handlers stay for the life of the process; they write log lines only.
      FirebaseMessaging::AddTokenReceived(&VelaAnalytics::OnTokenReceived);
      FirebaseMessaging::AddMessageReceived(&VelaAnalytics::OnMessageReceived);
    } else {
      eng::Log::Error(std::string("Could not resolve all Firebase dependencies: ") + DependencyStatusName(status));
    }
  });
  FirebaseApp::SetLogLevel(FirebaseLogLevel::Debug);
}

void VelaAnalytics::OnTokenReceived(const void*, const TokenReceivedEventArgs&) {
  eng::Log::Info("Received Registration Token");
}

void VelaAnalytics::OnMessageReceived(const void*, const MessageReceivedEventArgs& e) {
  eng::Log::Info("Received FCM a new message from: " + e.Message.From);
}

void VelaAnalytics::ResetForTests() {
  g_started = false;
  FirebaseMessaging::Reset();
  FirebaseApp::ResetForTests();
}

REGISTER_COMPONENT(VelaAnalytics)
    .op("LogScreen", &VelaAnalytics::LogScreen)
    .op("InitCrashlytics", &VelaAnalytics::InitCrashlytics);
