/*
 * Simulates two ad networks: loads, shows, rewards, revenue and banners, with outcomes drawn from
 * seeded random streams. Calls such as Load, Show and Close change state and queue events through
 * Schedule. Each frame Tick closes a full-screen ad whose time is up, then Fire takes the due
 * events in time order, runs their state change and hands them to their network's sink. The
 * sandbox data has no lock of its own: with workerThread on, Tick blocks while the worker runs
 * Fire, so the two never touch it at once.
 */
#include "platform/sdk/adsandbox/AdSandbox.h"

#include "platform/data/Registry.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/HookOrder.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/JsonFile.h"
#include "platform/sdk/MainThread.h"
#include "platform/sdk/adsandbox/AdSandboxView.h"

namespace eng::sdk {

namespace {

// Once history_ holds this many lines Fire adds no more, so a long run keeps its earliest events;
// sinks still receive the later ones.
constexpr std::size_t kHistoryCap = 20000;

// Fixed(1.5, 3) gives "1.500". Text beyond 63 characters is cut instead of overrunning the buffer.
std::string Fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

}  // namespace

const char* AdNetName(AdNet n) { return n == AdNet::Max ? "max" : "levelplay"; }

const char* AdFormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::Banner: return "banner";
  }
  return "?";
}

const char* AdEventKindName(AdEventKind k) {
  switch (k) {
    case AdEventKind::InitCompleted: return "InitCompleted";
    case AdEventKind::Loaded: return "Loaded";
    case AdEventKind::LoadFailed: return "LoadFailed";
    case AdEventKind::Displayed: return "Displayed";
    case AdEventKind::DisplayFailed: return "DisplayFailed";
    case AdEventKind::Clicked: return "Clicked";
    case AdEventKind::Hidden: return "Hidden";
    case AdEventKind::Rewarded: return "Rewarded";
    case AdEventKind::Revenue: return "Revenue";
    case AdEventKind::Expanded: return "Expanded";
    case AdEventKind::Collapsed: return "Collapsed";
  }
  return "?";
}

std::string AdInfo::ToString() const {
  return "adUnitId: " + adUnitId + ", adFormat: " + AdFormatName(format) + ", networkName: " + networkName +
         ", placement: " + placement + ", revenue: " + Fixed(revenue, 6) +
         ", latencyMillis: " + std::to_string(latencyMillis);
}

std::string AdError::ToString() const {
  return "code: " + std::to_string(code) + ", message: " + message +
         ", latencyMillis: " + std::to_string(latencyMillis);
}

// Builds the line kept in the history. An empty unit, an empty network name and a zero error code
// are left out, so the number of words varies between lines.
std::string AdEvent::Line() const {
  std::string s = Fixed(time, 3) + " " + AdNetName(net) + " " + AdFormatName(format) + " " + AdEventKindName(kind);
  if (!unit.empty()) s += " " + unit;
  if (!info.networkName.empty()) s += " " + info.networkName;
  if (error.code != 0) s += " error " + std::to_string(error.code);
  return s;
}

FormatOptions& NetworkOptions::Of(AdFormat f) {
  return f == AdFormat::Interstitial ? interstitial : f == AdFormat::Rewarded ? rewarded : banner;
}
const FormatOptions& NetworkOptions::Of(AdFormat f) const {
  return f == AdFormat::Interstitial ? interstitial : f == AdFormat::Rewarded ? rewarded : banner;
}

// [SECTION] options

SandboxOptions DefaultSandboxOptions() {
  SandboxOptions o;
  o.max.networks = {"AppLovin", "Google AdMob", "Mintegral", "Unity Ads"};
  o.levelplay.networks = {"ironSource", "UnityAds", "Pangle", "InMobi"};
  // LevelPlay's rewarded callbacks are known to come after the close more often.
  o.levelplay.rewardBeforeClose = 0.6;
  // Show compares one draw with the two shares: below 0.6 the reward comes before the close, from
  // there to 0.95 after it, and the remaining 0.05 of rewarded ads pay nothing.
  o.levelplay.rewardAfterClose = 0.35;
  return o;
}

namespace {

// Reads keys over values that already hold the defaults. A missing key passes silently; for Num
// and Bool a bad value adds a line to the problems and leaves the default, so one mistake does not
// spoil the other options.
struct Reader {
  std::vector<std::string>& problems;
  void Num(const nlohmann::json& j, const char* key, double& out, double lo, double hi, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_number() || it->get<double>() < lo || it->get<double>() > hi) {
      problems.push_back(where + key + " must be a number from " + Fixed(lo, 2) + " to " + Fixed(hi, 2) +
                         "; the default (" + Fixed(out, 3) + ") serves");
      return;
    }
    out = it->get<double>();
  }
  void Bool(const nlohmann::json& j, const char* key, bool& out, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_boolean()) {
      problems.push_back(where + key + " must be true or false; the default serves");
      return;
    }
    out = it->get<bool>();
  }
  void Format(const nlohmann::json& j, const char* key, FormatOptions& f, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return;
    // The growing prefix makes a message name the full path, as in "max.rewarded.fill".
    std::string w = where + key + ".";
    if (!it->is_object()) {
      problems.push_back(where + key + " must be an object; the defaults serve");
      return;
    }
    Num(*it, "fill", f.fill, 0, 1, w);
    Num(*it, "loadLatencyMin", f.loadLatencyMin, 0, 60, w);
    Num(*it, "loadLatencyMax", f.loadLatencyMax, 0, 60, w);
    Num(*it, "loadFailure", f.loadFailure, 0, 1, w);
    Num(*it, "displayFailure", f.displayFailure, 0, 1, w);
    if (f.loadLatencyMax < f.loadLatencyMin) {
      problems.push_back(w + "loadLatencyMax is below loadLatencyMin; both take the smaller");
      f.loadLatencyMax = f.loadLatencyMin;
    }
  }
  void Network(const nlohmann::json& j, const char* key, NetworkOptions& n) {
    auto it = j.find(key);
    if (it == j.end()) return;
    std::string w = std::string(key) + ".";
    if (!it->is_object()) {
      problems.push_back(std::string(key) + " must be an object; the defaults serve");
      return;
    }
    const nlohmann::json& o = *it;
    // One number for every format: the quickest way to a 50% sandbox.
    if (auto f = o.find("fill"); f != o.end()) {
      double v = n.interstitial.fill;
      Num(o, "fill", v, 0, 1, w);
      n.interstitial.fill = n.rewarded.fill = n.banner.fill = v;
    }
    // Read after the shared fill so that a format's own value wins: fill 0.5 with rewarded.fill 1
    // ends as 0.5, 1 and 0.5.
    Format(o, "interstitial", n.interstitial, w);
    Format(o, "rewarded", n.rewarded, w);
    Format(o, "banner", n.banner, w);
    Num(o, "initLatency", n.initLatency, 0, 60, w);
    Num(o, "rewardBeforeClose", n.rewardBeforeClose, 0, 1, w);
    Num(o, "rewardAfterClose", n.rewardAfterClose, 0, 1, w);
    Num(o, "duplicateReward", n.duplicateReward, 0, 1, w);
    Num(o, "missingEvent", n.missingEvent, 0, 1, w);
    Num(o, "revenueMin", n.revenueMin, 0, 100, w);
    Num(o, "revenueMax", n.revenueMax, 0, 100, w);
    // Show lays the two shares side by side on one draw from 0 to 1, so their sum may not pass 1.
    // With 0.8 before and 0.5 after, the second becomes 0.2.
    if (n.rewardBeforeClose + n.rewardAfterClose > 1) {
      problems.push_back(w + "rewardBeforeClose + rewardAfterClose is above 1; the after-close share shrinks");
      n.rewardAfterClose = 1 - n.rewardBeforeClose;
    }
    // A reversed pair turns into the fixed amount revenueMin, without a problem line.
    if (n.revenueMax < n.revenueMin) n.revenueMax = n.revenueMin;
    if (auto nw = o.find("networks"); nw != o.end()) {
      std::vector<std::string> names;
      if (nw->is_array())
        for (auto& e : *nw)
          if (e.is_string() && !e.get<std::string>().empty()) names.push_back(e.get<std::string>());
      // One empty or non-text entry makes the counts differ, and then the whole list is refused,
      // not just that entry.
      if (names.empty() || !nw->is_array() || names.size() != nw->size())
        problems.push_back(w + "networks must be a list of names; the defaults serve");
      else
        n.networks = names;
    }
  }
};

}  // namespace

SandboxOptions SandboxOptionsFromJson(const nlohmann::json& j, std::vector<std::string>& problems) {
  SandboxOptions o = DefaultSandboxOptions();
  if (!j.is_object()) {
    problems.push_back("the sandbox options must be an object; the defaults serve");
    return o;
  }
  Reader r{problems};
  if (auto it = j.find("seed"); it != j.end()) {
    // A non-negative number stored as signed passes too; -1 and 1.5 are refused.
    if (it->is_number_unsigned() || (it->is_number_integer() && it->get<long long>() >= 0))
      o.seed = it->get<uint64_t>();
    else
      problems.push_back("seed must be a whole number from 0; the default serves");
  }
  r.Bool(j, "workerThread", o.workerThread, "");
  r.Num(j, "adLength", o.adLength, 0, 120, "");
  r.Num(j, "headlessCloseAfter", o.headlessCloseAfter, 0, 600, "");
  r.Num(j, "windowCloseAfter", o.windowCloseAfter, 0, 600, "");
  r.Num(j, "lateRewardDelay", o.lateRewardDelay, 0, 60, "");
  r.Bool(j, "pauseAppWhileShowing", o.pauseAppWhileShowing, "");
  r.Bool(j, "integrationPanel", o.integrationPanel, "");
  // Applied before both networks are read, so the narrowest setting wins: a network's fill
  // replaces this one, and a format's fill replaces the network's.
  if (auto it = j.find("fill"); it != j.end()) {
    double v = 1;
    r.Num(j, "fill", v, 0, 1, "");
    for (NetworkOptions* n : {&o.max, &o.levelplay}) n->interstitial.fill = n->rewarded.fill = n->banner.fill = v;
  }
  r.Network(j, "max", o.max);
  r.Network(j, "levelplay", o.levelplay);
  return o;
}

// Writes one assignment into the document, making objects along the path as needed:
// "max.rewarded.fill=0.5" sets the number 0.5 under max and rewarded. It checks only the form of
// the path; ranges are checked when SandboxOptionsFromJson reads the document.
bool ApplySandboxOverride(nlohmann::json& doc, const std::string& assignment, std::string& error) {
  // Splits at the first equals sign, so the value may contain more of them.
  auto eq = assignment.find('=');
  if (eq == std::string::npos || eq == 0) {
    error = "ad sandbox override must read path=value: " + assignment;
    return false;
  }
  std::string path = assignment.substr(0, eq), text = assignment.substr(eq + 1);
  nlohmann::json value;
  std::string perr;
  if (!data::ParseJsonText(text, value, perr)) value = text;  // a bare word is a text
  if (!doc.is_object()) doc = nlohmann::json::object();
  nlohmann::json* at = &doc;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = path.find('.', start);
    std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (key.empty()) {
      error = "ad sandbox override has an empty name in its path: " + assignment;
      return false;
    }
    if (dot == std::string::npos) {
      (*at)[key] = value;
      return true;
    }
    nlohmann::json& next = (*at)[key];
    // A plain value in the middle of the path gives way to an object: if max was 3, "max.fill=1"
    // drops the 3.
    if (!next.is_object()) next = nlohmann::json::object();
    at = &next;
    start = dot + 1;
  }
}

// [SECTION] worker

struct AdSandbox::Worker {
  // The mutex guards tick, stop and now. The one condition variable serves both directions: Tick
  // wakes the worker with it, and the worker reports back that the tick is done.
  std::mutex m;
  std::condition_variable cv;
  std::thread thread;
  bool tick = false, stop = false;
  double now = 0;
};

AdSandbox& AdSandbox::Get() {
  static AdSandbox s;
  return s;
}

AdSandbox::AdSandbox() : opt_(DefaultSandboxOptions()) { Reseed(); }

AdSandbox::~AdSandbox() { StopWorker(); }

void AdSandbox::StartWorker() {
  if (worker_) return;
  // Set before the thread starts, because WorkerLoop reads worker_ straight away.
  worker_ = std::make_unique<Worker>();
  worker_->thread = std::thread([this] { WorkerLoop(); });
}

void AdSandbox::StopWorker() {
  if (!worker_) return;
  {
    // Changing stop under the lock keeps the worker from testing the old value and then sleeping
    // through the notification.
    std::lock_guard<std::mutex> lock(worker_->m);
    worker_->stop = true;
  }
  worker_->cv.notify_all();
  // The thread still uses the mutex inside Worker, so it has to end before worker_ is freed.
  if (worker_->thread.joinable()) worker_->thread.join();
  worker_.reset();
}

void AdSandbox::WorkerLoop() {
  Worker& w = *worker_;
  std::unique_lock<std::mutex> lock(w.m);
  for (;;) {
    w.cv.wait(lock, [&] { return w.tick || w.stop; });
    if (w.stop) return;
    double now = w.now;
    // Fire runs without this mutex; what keeps the frame out of the sandbox meanwhile is that Tick
    // waits for tick to clear.
    lock.unlock();
    Fire(now);
    lock.lock();
    // Cleared only after Fire has returned. Clearing it earlier would let the frame go on while
    // events are still being handled.
    w.tick = false;
    w.cv.notify_all();
  }
}

void AdSandbox::Tick() {
  double now = Time::realtimeD;
  // Full-screen ads close by themselves where nobody can press the button.
  if (shown_) {
    // Headless, the ad always closes by itself, even with a delay of 0; in a window 0 means it
    // stays open until Close is called.
    double after = Engine::headless ? opt_.headlessCloseAfter : opt_.windowCloseAfter;
    // The small slack absorbs rounding in the time difference. Closing comes before the scan for
    // due events, so the events that Close queues without delay go out in this same tick.
    if ((Engine::headless || after > 0) && now - shown_->openedAt >= after - 1e-9) Close(false);
  }
  bool due = false;
  // Looks first, so the worker is started and woken only on frames that have something to deliver.
  for (auto& p : pending_) due = due || p.due <= now + 1e-9;
  if (due) {
    if (!opt_.workerThread) {
      Fire(now);
    } else {
      StartWorker();
      Worker& w = *worker_;
      std::unique_lock<std::mutex> lock(w.m);
      w.now = now;
      w.tick = true;
      w.cv.notify_all();
      // The frame waits: the worker alone touches the sandbox until it is done.
      w.cv.wait(lock, [&] { return !w.tick; });
    }
  }
  // Comes after the events, so the view is given the state they left behind.
  AdSandboxView::Sync(*this);
}

// Delivers the events due by now, earliest first, with ties going to the lower sequence number.
// The search starts over after each event because handling one can queue others; one queued
// without delay is delivered in the same pass.
void AdSandbox::Fire(double now) {
  for (;;) {
    auto it = pending_.end();
    for (auto p = pending_.begin(); p != pending_.end(); ++p)
      if (p->due <= now + 1e-9 && (it == pending_.end() || p->due < it->due || (p->due == it->due && p->seq < it->seq)))
        it = p;
    if (it == pending_.end()) return;
    // Taken out of the list before anything runs, since the state change or the sink may alter
    // pending_ and make the iterator invalid.
    Pending p = std::move(*it);
    pending_.erase(it);
    // When the state change returns false the event disappears: it reaches neither the history nor
    // the sink. LoadBanner uses this for banners that are gone.
    if (p.apply && !p.apply()) continue;
    // Stamped with the time it was due, not the frame's: an event due at 2.013 and handled at
    // 2.020 carries 2.013.
    p.ev.time = p.due;
    if (history_.size() < kHistoryCap) history_.push_back(p.ev.Line());
    // Runs on the thread that called Fire, which is the worker when workerThread is on.
    if (const Sink& s = sinks_[static_cast<int>(p.ev.net)]) s(p.ev);
  }
}

void AdSandbox::Install() {
  // Stays set for the life of the process, so the tick and shutdown hooks are not added a second
  // time.
  static bool done = false;
  if (done) return;
  done = true;
  MainThread::Install();
  // Ahead of the main-thread queue in the same stage: this frame's events are handled this frame.
  Engine::AddHook(Stage::Input, [] { Get().Tick(); }, hook_order::kAdSandbox);
  Engine::AddShutdownHook([] { Get().Reset(); });
}

// [SECTION] configuration

void AdSandbox::Reset() {
  // Clears what a session built up but keeps the options, the sinks and the banner id counter, so
  // ids from before a reset are not handed out again.
  for (auto& n : nets_) n = NetState{};
  banners_.clear();
  shown_.reset();
  statePanel_ = false;
  // Undoes the pause directly, because SetAppPaused does nothing when the new options have pausing
  // turned off. No resume message is posted to the app on this path.
  if (pausedApp_) {
    Engine::SetSuspended(false);
    AudioListener::SetPause(audioWasPaused_);
  }
  pausedApp_ = false;
  pending_.clear();
  history_.clear();
  seq_ = 0;
  Reseed();
}

void AdSandbox::Configure(const SandboxOptions& o) {
  // Stored first, because Reset seeds the random streams from these options.
  opt_ = o;
  Reset();
}

std::vector<std::string> AdSandbox::ConfigureFromFile(const std::string& file, const std::vector<std::string>& overrides) {
  std::vector<std::string> problems;
  std::string path = file.empty() ? AssetDatabase::Main().root() + "/config/adsandbox.json" : file;
  nlohmann::json doc = nlohmann::json::object();
  std::string err;
  if (!data::ReadJsonFile(path, doc, err)) {
    problems.push_back(path + ": " + err + "; the built-in sandbox options serve");
    // Starts from an empty object, so the overrides below still take effect when the file cannot
    // be read.
    doc = nlohmann::json::object();
  }
  for (auto& a : overrides) {
    std::string e;
    // Overrides edit the document before it is interpreted, so they meet the same type and range
    // checks as values from the file.
    if (!ApplySandboxOverride(doc, a, e)) problems.push_back(e);
  }
  std::vector<std::string> more;
  SandboxOptions o = SandboxOptionsFromJson(doc, more);
  for (auto& m : more) problems.push_back("ad sandbox: " + m);
  for (auto& p : problems) Log::Error(p);
  Configure(o);
  return problems;
}

void AdSandbox::SetSink(AdNet n, Sink s) { sinks_[static_cast<int>(n)] = std::move(s); }

// [SECTION] draws

void AdSandbox::Reseed() {
  // Each network has its own stream, so activity on one does not shift the results of the other.
  // Seed 3 gives 6 and 7, seed 4 gives 8 and 9, so neighbouring seeds share no stream.
  for (int i = 0; i < 2; ++i) rng_[i].seed(opt_.seed * 2 + static_cast<uint64_t>(i));
}

double AdSandbox::Draw(AdNet n) {
  return std::uniform_real_distribution<double>(0.0, 1.0)(rng_[static_cast<int>(n)]);
}

// An empty range returns its lower end without taking a draw, so making both bounds equal changes
// which numbers the later decisions get.
double AdSandbox::Between(AdNet n, double a, double b) { return b <= a ? a : a + (b - a) * Draw(n); }

std::string AdSandbox::PickNetwork(AdNet n) {
  const auto& list = opt_.Of(n).networks;
  if (list.empty()) return n == AdNet::Max ? "AppLovin" : "ironSource";
  // With four names a draw of 0.6 gives 2.4, hence index 2, the third name. The clamp below covers
  // a product that rounds up to the list size.
  std::size_t i = static_cast<std::size_t>(Draw(n) * static_cast<double>(list.size()));
  return list[std::min(i, list.size() - 1)];
}

// Picks the network name first and the revenue second. Both come from the network's stream, so
// swapping them would change what a given seed produces.
AdInfo AdSandbox::MakeInfo(AdNet n, AdFormat f, const std::string& unit, const std::string& placement, double latency) {
  AdInfo i;
  i.adUnitId = unit;
  i.format = f;
  i.placement = placement;
  i.networkName = PickNetwork(n);
  i.revenue = Between(n, opt_.Of(n).revenueMin, opt_.Of(n).revenueMax);
  // Rounds to the nearest millisecond: 0.2506 seconds becomes 251.
  i.latencyMillis = static_cast<long>(latency * 1000 + 0.5);
  return i;
}

// Queues an event for Fire; a negative delay counts as zero. The rising sequence number keeps
// events with equal times in the order they were queued. The optional apply runs just before
// delivery, so the sandbox state changes together with the event that reports it.
void AdSandbox::Schedule(double delay, AdEvent ev, std::function<bool()> apply) {
  Pending p;
  p.due = Time::realtimeD + std::max(0.0, delay);
  p.seq = ++seq_;
  p.ev = std::move(ev);
  p.apply = std::move(apply);
  pending_.push_back(std::move(p));
}

// [SECTION] SDK side

void AdSandbox::Initialize(AdNet n) {
  NetState& s = nets_[static_cast<int>(n)];
  // The flag stays set after initialisation has completed, so further calls are ignored until
  // Reset.
  if (s.initialising) return;
  s.initialising = true;
  AdEvent ev;
  ev.net = n;
  ev.kind = AdEventKind::InitCompleted;
  Schedule(opt_.Of(n).initLatency, ev, [this, n] {
    nets_[static_cast<int>(n)].initialised = true;
    return true;
  });
}

bool AdSandbox::IsInitialized(AdNet n) const { return nets_[static_cast<int>(n)].initialised; }

void AdSandbox::Load(AdNet n, AdFormat f, const std::string& unit) {
  NetState& s = nets_[static_cast<int>(n)];
  // Makes the record on first use. The format is part of the key, so one unit name used for two
  // formats has two separate records.
  Unit& u = s.units[{static_cast<int>(f), unit}];
  u.st.unit = unit;
  u.st.format = f;
  if (u.st.loading || u.st.ready) return;  // the SDKs ignore a second load of a busy unit
  ++u.st.requests;
  // The refusal arrives as an event like other failures. The unit is not marked as loading, so a
  // Load after initialisation can go ahead.
  if (!s.initialised) {
    AdEvent ev;
    ev.net = n;
    ev.format = f;
    ev.unit = unit;
    ev.kind = AdEventKind::LoadFailed;
    ev.error = {adcode::kNotInitialised, "SDK not initialised", 0};
    u.st.lastResult = "not initialised";
    Schedule(0, ev);
    return;
  }
  u.st.loading = true;
  const FormatOptions& fo = opt_.Of(n).Of(f);
  double latency = Between(n, fo.loadLatencyMin, fo.loadLatencyMax);
  bool failed = Draw(n) < fo.loadFailure;
  // Fill is drawn only when the load did not fail: with loadFailure 0.1 and fill 0.5, 10% end in a
  // network error, 45% load and 45% report no fill.
  bool filled = !failed && Draw(n) < fo.fill;
  AdEvent ev;
  ev.net = n;
  ev.format = f;
  ev.unit = unit;
  // The callbacks find the unit again by this key instead of holding a reference from one frame to
  // a later one.
  auto key = std::make_pair(static_cast<int>(f), unit);
  if (filled) {
    ev.kind = AdEventKind::Loaded;
    ev.info = MakeInfo(n, f, unit, "", latency);
    Schedule(latency, ev, [this, n, key] {
      Unit& x = nets_[static_cast<int>(n)].units[key];
      x.st.loading = false;
      x.st.ready = true;
      x.st.lastResult = "loaded";
      ++x.st.fills;
      return true;
    });
  } else {
    ev.kind = AdEventKind::LoadFailed;
    ev.error.code = failed ? adcode::kNetwork : adcode::kNoFill;
    ev.error.message = failed ? "network error" : "no fill";
    ev.error.latencyMillis = static_cast<long>(latency * 1000 + 0.5);
    std::string result = ev.error.message;
    Schedule(latency, ev, [this, n, key, result] {
      Unit& x = nets_[static_cast<int>(n)].units[key];
      x.st.loading = false;
      x.st.lastResult = result;
      return true;
    });
  }
}

bool AdSandbox::IsReady(AdNet n, AdFormat f, const std::string& unit) const {
  const NetState& s = nets_[static_cast<int>(n)];
  // Uses find, so asking about an unknown unit adds no record for Units to list.
  auto it = s.units.find({static_cast<int>(f), unit});
  return s.initialised && it != s.units.end() && it->second.st.ready;
}

void AdSandbox::Show(AdNet n, AdFormat f, const std::string& unit, const std::string& placement) {
  AdEvent ev;
  ev.net = n;
  ev.format = f;
  ev.unit = unit;
  // Prepared as a failure, so each refusal below only fills in the error; the success path copies
  // it and changes the kind.
  ev.kind = AdEventKind::DisplayFailed;
  ev.info.adUnitId = unit;
  ev.info.format = f;
  ev.info.placement = placement;
  if (shown_) {
    ev.error = {adcode::kAlreadyShowing, "already showing", 0};
    Schedule(0, ev);
    return;
  }
  Unit* u = nullptr;
  auto& units = nets_[static_cast<int>(n)].units;
  if (auto it = units.find({static_cast<int>(f), unit}); it != units.end()) u = &it->second;
  if (!IsReady(n, f, unit) || !u) {
    ev.error = {adcode::kNotReady, "not ready", 0};
    Schedule(0, ev);
    return;
  }
  // The loaded ad is spent before the failure draw, so a failed display also needs a new Load.
  u->st.ready = false;
  if (Draw(n) < opt_.Of(n).Of(f).displayFailure) {
    ev.error = {adcode::kDisplayFailed, "display failed", 0};
    Schedule(0, ev);
    return;
  }
  const NetworkOptions& no = opt_.Of(n);
  ShownAd ad;
  ad.net = n;
  ad.format = f;
  ad.unit = unit;
  ad.info = MakeInfo(n, f, unit, placement, 0);
  ad.openedAt = Time::realtimeD;
  double r = Draw(n);
  // The plan is 1 for a reward before the close, 2 for one after it and 0 for none. With shares of
  // 0.5 and 0.3, draws of 0.4, 0.7 and 0.9 give 1, 2 and 0. It is fixed here and carried out in
  // Close.
  ad.rewardPlan = f != AdFormat::Rewarded ? 0 : r < no.rewardBeforeClose ? 1 : r < no.rewardBeforeClose + no.rewardAfterClose ? 2 : 0;
  ad.duplicate = ad.rewardPlan != 0 && Draw(n) < no.duplicateReward;
  bool missing = Draw(n) < no.missingEvent;
  shown_ = ad;
  // Only Displayed can go missing; Revenue still follows, so a listener cannot rely on having seen
  // Displayed first.
  if (!missing) {
    AdEvent d = ev;
    d.kind = AdEventKind::Displayed;
    d.info = ad.info;
    d.error = {};
    Schedule(0, d);
  }
  AdEvent rev = ev;
  rev.kind = AdEventKind::Revenue;
  rev.info = ad.info;
  rev.error = {};
  Schedule(0.1, rev);
  SetAppPaused(true);
}

void AdSandbox::SetAppPaused(bool paused) {
  // Ignoring a repeated state matters for the sound: a second pause would overwrite the remembered
  // setting with the ad's own.
  if (!opt_.pauseAppWhileShowing || paused == pausedApp_) return;
  pausedApp_ = paused;
  // As on a phone: the ad's screen covers the game, its sound and time stand still, and the app
  // hears that it went to the background and came back (a frame later, as the activity changes).
  if (paused) {
    // Remembered so that a game whose sound was already paused stays that way after the ad.
    audioWasPaused_ = AudioListener::pause;
    AudioListener::SetPause(true);
    Engine::SetSuspended(true);
  } else {
    Engine::SetSuspended(false);
    AudioListener::SetPause(audioWasPaused_);
  }
  MainThread::Post([paused] { Engine::SendApplicationPause(paused); });
}

// Gives -1 when no ad is open and otherwise stops at 0. With an adLength of 30, an ad opened at
// 100 has 18 seconds left at 112.
double AdSandbox::Countdown() const {
  if (!shown_) return -1;
  return std::max(0.0, opt_.adLength - (Time::realtimeD - shown_->openedAt));
}

void AdSandbox::Close(bool early) {
  if (!shown_) return;
  // Copied first, as the reset destroys the original while its details are still needed for the
  // events.
  ShownAd ad = *shown_;
  shown_.reset();
  int plan = ad.rewardPlan;
  // Only an early close before the full length forfeits the reward: with an adLength of 30,
  // closing early at 12 seconds drops it, at 31 keeps it.
  if (early && Time::realtimeD - ad.openedAt < opt_.adLength) plan = 0;
  SetAppPaused(false);
  AdEvent ev;
  ev.net = ad.net;
  ev.format = ad.format;
  ev.unit = ad.unit;
  ev.info = ad.info;
  AdEvent reward = ev;
  reward.kind = AdEventKind::Rewarded;
  AdEvent hidden = ev;
  hidden.kind = AdEventKind::Hidden;
  int times = ad.duplicate ? 2 : 1;
  // Queued ahead of Hidden with the same zero delay, so the sequence number puts the reward first.
  if (plan == 1)
    for (int i = 0; i < times; ++i) Schedule(0, reward);
  Schedule(0, hidden);
  // Queued after Hidden, so it arrives later even when lateRewardDelay is 0.
  if (plan == 2)
    for (int i = 0; i < times; ++i) Schedule(opt_.lateRewardDelay, reward);
}

void AdSandbox::ClickShown() {
  if (!shown_) return;
  AdEvent ev;
  ev.net = shown_->net;
  ev.format = shown_->format;
  ev.unit = shown_->unit;
  ev.info = shown_->info;
  ev.kind = AdEventKind::Clicked;
  Schedule(0, ev);
}

void AdSandbox::ClickBanner() {
  auto b = VisibleBanner();
  if (!b) return;
  AdEvent ev;
  ev.net = b->net;
  ev.format = AdFormat::Banner;
  ev.unit = b->unit;
  ev.info.adUnitId = b->unit;
  ev.info.format = AdFormat::Banner;
  ev.info.networkName = b->networkName;
  ev.kind = AdEventKind::Clicked;
  Schedule(0, ev);
  // Schedule takes the event by value, so changing the kind here does not touch the Clicked event
  // already queued.
  ev.kind = AdEventKind::Expanded;
  Schedule(0, ev);
  ev.kind = AdEventKind::Collapsed;
  Schedule(1.0, ev);
}

// [SECTION] banners

void AdSandbox::LoadBanner(AdNet n, const std::string& unit, const BannerSpec& spec) {
  // Keeps at most one banner per network and unit; loading again replaces the old one.
  DestroyBanner(n, unit);
  BannerState b;
  b.net = n;
  b.unit = unit;
  b.spec = spec;
  b.visible = spec.showWhenLoaded;
  banners_.push_back(b);
  Unit& u = nets_[static_cast<int>(n)].units[{static_cast<int>(AdFormat::Banner), unit}];
  u.st.unit = unit;
  u.st.format = AdFormat::Banner;
  u.st.loading = true;
  ++u.st.requests;
  const FormatOptions& fo = opt_.Of(n).banner;
  double latency = Between(n, fo.loadLatencyMin, fo.loadLatencyMax);
  bool failed = Draw(n) < fo.loadFailure;
  bool filled = !failed && Draw(n) < fo.fill;
  std::string network = PickNetwork(n);
  AdEvent ev;
  ev.net = n;
  ev.format = AdFormat::Banner;
  ev.unit = unit;
  b.id = ++bannerIds_;
  banners_.back().id = b.id;
  const uint64_t id = b.id;  // a later banner of the same unit is another banner
  auto key = std::make_pair(static_cast<int>(AdFormat::Banner), unit);
  if (filled) {
    ev.kind = AdEventKind::Loaded;
    ev.info = MakeInfo(n, AdFormat::Banner, unit, "", latency);
    // MakeInfo drew a name of its own; this replaces it so that the event and the banner name the
    // same network.
    ev.info.networkName = network;
    Schedule(latency, ev, [this, n, id, key, network] {
      bool alive = false;
      for (auto& x : banners_)
        if (x.id == id) {
          x.loaded = true;
          x.networkName = network;
          alive = true;
        }
      Unit& s = nets_[static_cast<int>(n)].units[key];
      if (!alive) return false;
      s.st.loading = false;
      s.st.lastResult = "loaded";
      ++s.st.fills;
      return true;
    });
  } else {
    ev.kind = AdEventKind::LoadFailed;
    ev.error.code = failed ? adcode::kNetwork : adcode::kNoFill;
    ev.error.message = failed ? "network error" : "no fill";
    ev.error.latencyMillis = static_cast<long>(latency * 1000 + 0.5);
    std::string result = ev.error.message;
    Schedule(latency, ev, [this, n, id, key, result] {
      bool alive = std::any_of(banners_.begin(), banners_.end(), [id](const BannerState& x) { return x.id == id; });
      // A banner destroyed or replaced before its failure came due reports nothing and leaves the
      // unit's record alone.
      if (!alive) return false;
      Unit& s = nets_[static_cast<int>(n)].units[key];
      s.st.loading = false;
      s.st.lastResult = result;
      return true;
    });
  }
}

void AdSandbox::SetBannerVisible(AdNet n, const std::string& unit, bool visible) {
  for (auto& b : banners_)
    if (b.net == n && b.unit == unit) b.visible = visible;
}

void AdSandbox::SetBannerSpec(AdNet n, const std::string& unit, const BannerSpec& spec) {
  for (auto& b : banners_)
    if (b.net == n && b.unit == unit) b.spec = spec;
}

void AdSandbox::DestroyBanner(AdNet n, const std::string& unit) {
  banners_.erase(std::remove_if(banners_.begin(), banners_.end(),
                                [&](const BannerState& b) { return b.net == n && b.unit == unit; }),
                 banners_.end());
  // Its pending load is dropped when due: the SDKs report nothing for a destroyed banner.
}

// Syncs the view at once instead of waiting for the next Tick.
void AdSandbox::OpenStatePanel() { statePanel_ = true; AdSandboxView::Sync(*this); }
void AdSandbox::CloseStatePanel() { statePanel_ = false; AdSandboxView::Sync(*this); }

// [SECTION] read-outs

std::vector<AdUnitState> AdSandbox::Units(AdNet n) const {
  std::vector<AdUnitState> out;
  for (auto& [k, u] : nets_[static_cast<int>(n)].units) out.push_back(u.st);
  return out;
}

std::optional<BannerState> AdSandbox::VisibleBanner() const {
  // Searches from the back, so the most recently requested banner that is loaded and visible wins.
  for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
    if (it->loaded && it->visible) return *it;
  return std::nullopt;
}

std::vector<BannerState> AdSandbox::Banners() const { return banners_; }

std::vector<std::string> AdSandbox::History() const { return history_; }

std::size_t AdSandbox::PendingEvents() const { return pending_.size(); }

std::string AdSandbox::StateText() const {
  std::string s;
  for (AdNet n : {AdNet::Max, AdNet::LevelPlay}) {
    const NetState& ns = nets_[static_cast<int>(n)];
    s += std::string(n == AdNet::Max ? "AppLovin MAX" : "ironSource LevelPlay") + ": " +
         (ns.initialised ? "initialised" : ns.initialising ? "initialising" : "not initialised") + "\n";
    if (ns.units.empty()) s += "    no ad units yet\n";
    for (auto& [k, u] : ns.units) {
      // LoadBanner does not set the ready flag, so a banner counts as ready by its last result.
      // "fill 2/5" means that two of five requests were filled.
      s += "    " + std::string(AdFormatName(u.st.format)) + " " + (u.st.unit.empty() ? "(default)" : u.st.unit) +
           ": " + (u.st.loading ? "loading" : u.st.ready || (u.st.format == AdFormat::Banner && u.st.lastResult == "loaded") ? "ready" : "idle") +
           ", last " + u.st.lastResult +
           ", fill " + std::to_string(u.st.fills) + "/" + std::to_string(u.st.requests) + "\n";
    }
  }
  return s;
}

}  // namespace eng::sdk
