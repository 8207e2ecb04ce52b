/*
 * Keeps a list of timed notifications in a JSON file and delivers them once they fall due.
 * Schedule adds an entry and saves; Poll, which must be called regularly, takes out the due
 * entries, saves, then logs each one and shows it as a desktop message and an in-game toast. Both
 * rely on the pending list being sorted by due time. Load fills that list on first use and again
 * when the data folder's generation changes. Due times follow the wall clock plus an adjustable
 * shift, while toast expiry follows time since startup.
 */
#include "platform/sdk/notifications/LocalNotifications.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/Prefab.h"
#include "platform/sdk/SdkConfig.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/Text.h"

// DesktopNotify passes this on so that the child process gets the game's own environment.
extern char** environ;

namespace eng::sdk {
namespace {

struct State {
  bool loaded = false;
  // The data folder generation that pending was read from; a different value makes Load read
  // again.
  uint64_t generation = 0;
  std::vector<LocalNotification> pending;
  std::vector<LocalNotification> delivered;
  double clockShift = 0;
  Ref<GameObject> toast;
  double toastUntil = 0;  // real time
};
State& S() {
  static State s;
  return s;
}

std::string FilePath() { return DataFolder::PathFor(LocalNotifications::kFileName); }

void Load() {
  State& s = S();
  uint64_t gen = DataFolder::generation();
  if (s.loaded && gen == s.generation) return;
  // Set before reading, so a missing or damaged file is not tried again on every call.
  s.loaded = true;
  s.generation = gen;
  s.pending.clear();
  std::string path = FilePath();
  if (!AtomicFile::Exists(path)) return;
  auto text = AtomicFile::ReadAll(path, 1u << 20);
  // Parsing without exceptions yields a discarded value on bad JSON, and a failed read yields
  // null. Neither is an array, so both end in the set-aside branch.
  auto j = text.ok() ? nlohmann::json::parse(text.value(), nullptr, false) : nlohmann::json();
  if (!j.is_array()) {
    AtomicFile::SetAside(path, "the pending notifications file is not a JSON list");
    return;
  }
  for (auto& e : j) {
    // Only the due time is required. It must be finite because a NaN would break the ordering that
    // std::sort depends on.
    if (!e.is_object() || !e.contains("due") || !e["due"].is_number() || !std::isfinite(e["due"].get<double>())) {
      Log::Error(std::string("notifications: a damaged entry of ") + LocalNotifications::kFileName + " is dropped");
      continue;
    }
    LocalNotification n;
    n.title = e.value("title", "");
    n.text = e.value("text", "");
    n.due = e["due"].get<double>();
    n.smallIcon = e.value("smallIcon", "");
    n.largeIcon = e.value("largeIcon", "");
    n.data = e.value("data", "");
    s.pending.push_back(std::move(n));
  }
  std::sort(s.pending.begin(), s.pending.end(), [](auto& a, auto& b) { return a.due < b.due; });
}

void Save() {
  nlohmann::json j = nlohmann::json::array();
  for (auto& n : S().pending)
    j.push_back({{"title", n.title}, {"text", n.text}, {"due", n.due}, {"smallIcon", n.smallIcon},
                 {"largeIcon", n.largeIcon}, {"data", n.data}});
  // The replace handler swaps invalid UTF-8 for a replacement character; the default handler would
  // throw.
  auto st = AtomicFile::WriteAll(FilePath(), j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (!st.ok()) Log::Error("notifications: cannot write the pending list: " + st.error());
}

void DesktopNotify(const LocalNotification& n) {
  // Local copies, because argv needs writable char pointers.
  std::string prog = "notify-send", title = n.title, text = n.text;
  char* argv[] = {prog.data(), title.data(), text.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) return;  // none here
  // Waiting collects the finished child so it does not linger as a zombie, and the detached thread
  // keeps the game from blocking on it. A wait interrupted by a signal is retried.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

void ShowToast(const LocalNotification& n) {
  State& s = S();
  // Only one toast exists at a time, so when several notifications arrive together the last one
  // stays visible.
  if (GameObject* old = s.toast.Get()) GameObject::DestroyImmediate(old);
  std::string err;
  Prefab* p = AssetDatabase::Main().LoadTemplate(LocalNotifications::kToastTemplate, &err);
  GameObject* go = p ? Instantiate(p) : nullptr;
  if (!go) {
    Log::Error(std::string("notifications: no \"") + LocalNotifications::kToastTemplate + "\" template: " + err);
    return;
  }
  GameObject::DontDestroyOnLoad(go);
  for (auto [path, value] : {std::pair<const char*, const std::string*>{"Panel/Title", &n.title}, {"Panel/Message", &n.text}}) {
    Transform* t = go->transform()->Find(path);
    if (Text* tx = t ? t->gameObject()->GetComponent<Text>() : nullptr) tx->SetText(*value);
  }
  s.toast = Ref<GameObject>(go);
  s.toastUntil = Time::realtimeSinceStartup + SdkConfig::Get().toastSeconds;
}

// Registers the hook during static initialisation; the comma expression just gives the constant a
// value. Clearing loaded makes the next use read the file again.
[[maybe_unused]] const bool kHook = (Engine::AddShutdownHook([] {
                                       S().toast = Ref<GameObject>();
                                       S().loaded = false;
                                     }),
                                     true);

}  // namespace

double LocalNotifications::Now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() + S().clockShift;
}

// Moves due times closer or further without waiting. The shift is not saved and does not affect
// how long a toast stays.
void LocalNotifications::AdvanceClock(double seconds) { S().clockShift += seconds; }

void LocalNotifications::Initialize(bool cancelAll) {
  Load();
  if (cancelAll && !S().pending.empty()) {
    S().pending.clear();
    Save();
  }
}

void LocalNotifications::Schedule(const std::string& title, const std::string& text, double delaySeconds,
                                  const std::string& smallIcon, const std::string& largeIcon,
                                  const std::string& customData) {
  // Loading first matters: Save writes the whole list, so entries still only on disk would be
  // lost.
  Load();
  LocalNotification n{title, text, Now() + std::max(0.0, delaySeconds), smallIcon, largeIcon, customData};
  auto& p = S().pending;
  // upper_bound places equal times in scheduling order: with 10, 20, 20 pending, a new 20 goes
  // last. A negative delay counts as zero.
  p.insert(std::upper_bound(p.begin(), p.end(), n.due, [](double d, auto& x) { return d < x.due; }), n);
  Save();
}

std::vector<LocalNotification> LocalNotifications::Pending() {
  Load();
  return S().pending;
}

const std::vector<LocalNotification>& LocalNotifications::Delivered() { return S().delivered; }

void LocalNotifications::Poll() {
  Load();
  State& s = S();
  if (s.toast && Time::realtimeSinceStartup >= s.toastUntil) {
    GameObject::Destroy(s.toast.Get());
    s.toast = Ref<GameObject>();
  }
  double now = Now();
  size_t due = 0;
  while (due < s.pending.size() && s.pending[due].due <= now) ++due;
  if (due == 0) return;
  std::vector<LocalNotification> batch(s.pending.begin(), s.pending.begin() + static_cast<long>(due));
  s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<long>(due));
  // Saved before delivery, so a crash while showing does not repeat the batch at the next start.
  Save();
  for (auto& n : batch) {
    Log::Info("notification: " + n.title + ": " + n.text);
    s.delivered.push_back(n);
    if (!Engine::headless) DesktopNotify(n);
    ShowToast(n);
  }
}

// Either pointer may be null. A missing label leaves its output unchanged, and the result is still
// true.
bool LocalNotifications::ToastShown(std::string* title, std::string* text) {
  GameObject* go = S().toast.Get();
  if (!go) return false;
  auto read = [&](const char* path, std::string* out) {
    Transform* t = go->transform()->Find(path);
    Text* tx = t ? t->gameObject()->GetComponent<Text>() : nullptr;
    if (out && tx) *out = tx->text();
  };
  read("Panel/Title", title);
  read("Panel/Message", text);
  return true;
}

// Forgets everything in memory, including the clock shift, but leaves the file, so the next Load
// brings saved entries back.
void LocalNotifications::Reset() {
  State& s = S();
  if (GameObject* go = s.toast.Get()) GameObject::DestroyImmediate(go);
  s = State{};
}

}  // namespace eng::sdk
