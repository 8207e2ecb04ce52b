// Analytics: the event-name filter, the forwarders' door, the Firebase start-up and messaging
// handlers, and the stand-in's queue against a local OTLP collector that refuses, fails, dies
// and comes back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/sdk/firebase/CrashReporter.h"
#include "platform/sdk/firebase/EventQueue.h"
#include "platform/sdk/firebase/FirebaseApp.h"
#include "platform/sdk/firebase/FirebaseMessaging.h"
#include "platform/storage/AtomicFile.h"
#include "services/VelaAnalytics.h"
#include "tests/services/support/ServicesTestSupport.h"
#include "tests/support/KilledWriter.h"
#include "tests/support/OtlpCollector.h"

using namespace eng;
using namespace eng::sdk;
using servicestest::ServicesTest;
using testsupport::OtlpCollector;

// Follows event names through the filter, events through the queue file to a local collector, and
// crash reports from a dying process to that same collector. The analytics SDK is driven by static
// calls: LogEvent brings the sender up with the settings of that moment, and Shutdown ends the run
// but leaves unacknowledged events in the file for the next one. Tests that need a real crash or
// kill fork a child and judge it by its exit status and the files it leaves. Much of the work
// happens on other threads, so checks come after Workers::JoinAll or a WaitFor on the collector.
class VelaAnalyticsTest : public ServicesTest {
 protected:
  static std::string Filter(const std::string& s) { return VelaAnalytics::Filter(s); }

  void SetUp() override {
    ServicesTest::SetUp();
    VelaAnalytics::ResetForTests();
    // Waits of 0.02 to 0.1 s between attempts let a test see several failed sends and a recovery
    // within a fraction of a second.
    SdkConfig::Set("retryInitialSeconds", "0.02");
    SdkConfig::Set("retryMaxSeconds", "0.1");
    SdkConfig::Set("postTimeoutSeconds", "2");
    SceneManager::CreateEmptyScene("Test");
  }
  // The sender is stopped and the workers joined while the fixture's folder and settings are still
  // in place; the base class comes last for that reason.
  void TearDown() override {
    FirebaseAnalytics::Shutdown();
    Workers::JoinAll();
    VelaAnalytics::ResetForTests();
    ServicesTest::TearDown();
  }

  // Reads the file itself and not the sender's memory, so it shows what would survive the end of
  // the process. Lines that ParseLine refuses are left out, and a missing file gives an empty list
  // because the first getline fails.
  std::vector<std::string> QueueFileNames() {
    std::vector<std::string> out;
    std::ifstream f(dataDir + "/" + EventQueue::kFileName);
    std::string line;
    while (std::getline(f, line)) {
      QueuedEvent e;
      if (EventQueue::ParseLine(line, e)) out.push_back(e.name);
    }
    return out;
  }
};

// The expected names follow from three steps in order: leading spaces, digits and dots are
// trimmed, each space becomes "_", and then each run of characters other than letters, digits and
// "_" becomes a single "_". So "a - b" turns into "a_-_b" and then "a___b", while "x--y" holds one
// run and gives "x_y".
TEST_F(VelaAnalyticsTest, FilterTurnsFreeTextIntoEventNames) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  12.5 Big Deal!", "Big_Deal_"},
      {"a - b", "a___b"},
      {"x--y", "x_y"},
      {"12345", ""},
      {"", ""},
      {"...  7", ""},
      {"InMainMenu", "InMainMenu"},
      {"Level3Skiped", "Level3Skiped"},
      {"House_1 Task Started", "House_1_Task_Started"},
      {"Task Row_Trash (Text) Completed", "Task_Row_Trash__Text__Completed"},  // the space is "_" before "(" is replaced
      {"Image Icon Inhouse Clicked", "Image_Icon_Inhouse_Clicked"},
      {"Video InhouseAd Inhouse Clicked", "Video_InhouseAd_Inhouse_Clicked"},
      {"-3 left", "_3_left"},        // the trim stops at the first other character
      {"3.x 4", "x_4"},              // inner digits stay
      {"caf\xc3\xa9!", "caf_"},      // a multi-byte letter and "!" are one run
      {"a\tb", "a_b"},               // only the space becomes "_" before the run rule
  };
  for (auto& c : cases) EXPECT_EQ(Filter(c.in), c.out) << "input: \"" << c.in << "\"";
}

TEST_F(VelaAnalyticsTest, ForwardFailsBeforeAnyInstanceAndServesAfterItsObjectIsGone) {
  // The throw can be seen only while no instance has ever been set in this process, so the test
  // gives way when an earlier one has set it.
  if (VelaAnalytics::EverSet()) GTEST_SKIP() << "an instance was set earlier in this process";
  EXPECT_THROW(VelaAnalytics::Forward("InMainMenu"), std::exception);
  // The refusal comes before anything is queued, so the refused name cannot turn up in a later
  // send.
  EXPECT_TRUE(QueueFileNames().empty());

  GameObject* go = GameObject::Create("Analytics");
  go->AddComponent<VelaAnalytics>();
  GameObject* second = GameObject::Create("Analytics2");
  auto* other = second->AddComponent<VelaAnalytics>();
  EXPECT_NE(VelaAnalytics::Instance(), other);  // the first one keeps the place
  VelaAnalytics::Forward("  1 First Event");
  GameObject::DestroyImmediate(go);
  GameObject::DestroyImmediate(second);
  EXPECT_EQ(VelaAnalytics::Instance(), nullptr);
  // No instance is alive here and the call is still served: what counts is that one was set at
  // some time, not that it still exists.
  VelaAnalytics::Forward("After Unload!");
  EXPECT_EQ(QueueFileNames(), (std::vector<std::string>{"First_Event", "After_Unload_"}));
  EXPECT_TRUE(Has("First_Event"));
  EXPECT_TRUE(Has("After_Unload_"));
}

TEST_F(VelaAnalyticsTest, StartChecksDependenciesOnAWorkerAndSubscribesTheHandlers) {
  GameObject* go = GameObject::Create("Analytics");
  go->AddComponent<VelaAnalytics>();
  std::atomic<bool> onWorker{false};
  FirebaseMessaging::RaiseToken("secret-token-value-123");  // waits for the subscription
  Frames(2);
  EXPECT_EQ(FirebaseApp::LogLevel(), FirebaseLogLevel::Debug);  // at once, before the continuation
  // The dependency check and its continuation run on workers. The default app and the
  // subscriptions can be relied on only after this join.
  Workers::JoinAll();
  EXPECT_TRUE(FirebaseApp::HasDefaultInstance());
  FirebaseMessaging::AddMessageReceived([&](const void*, const MessageReceivedEventArgs&) {
    onWorker = !Workers::OnMainThread();
  });
  FirebaseMessaging::RaiseMessage("sender-42");
  // The handlers are called on a worker, so both the flag and the log lines are read only once it
  // has finished.
  Workers::JoinAll();
  EXPECT_TRUE(onWorker);
  EXPECT_EQ(Count("Received Registration Token", LogLevel::Info), 1);
  EXPECT_EQ(Count("Received FCM a new message from: sender-42", LogLevel::Info), 1);
  // The log tells that a token came but must not show its value.
  EXPECT_FALSE(AnyContains("secret-token-value-123"));
  EXPECT_FALSE(AnyContains("Could not resolve"));
}

TEST_F(VelaAnalyticsTest, UnavailableDependenciesLogOneErrorAndSubscribeNothing) {
  // The log line checked below repeats this spelling, so the two strings have to change together.
  SdkConfig::Set("dependencyStatus", "UnavilableMissing");
  GameObject* go = GameObject::Create("Analytics");
  auto* a = go->AddComponent<VelaAnalytics>();
  Frames(2);
  a->InitCrashlytics();  // a second call starts nothing
  // Joined before the message is raised: a subscription made by mistake would then be in place and
  // betray itself with a log line.
  Workers::JoinAll();
  FirebaseMessaging::RaiseMessage("sender-1");
  Workers::JoinAll();
  EXPECT_EQ(Count("Could not resolve all Firebase dependencies: UnavilableMissing", LogLevel::Error), 1);
  EXPECT_FALSE(FirebaseApp::HasDefaultInstance());
  EXPECT_FALSE(AnyContains("Received FCM"));
  a->LogScreen("Still Logged");  // the SDK takes events all the same
  EXPECT_EQ(QueueFileNames(), (std::vector<std::string>{"Still_Logged"}));
}

TEST_F(VelaAnalyticsTest, NamesTheServiceWouldRefuseAreSentWithOneWarningEach) {
  std::string forty(40, 'a'), fortyOne(41, 'b');
  for (const std::string& n : {std::string(""), fortyOne, std::string("firebase_x"), std::string("google_y"),
                               std::string("ga_z"), forty, std::string("ok_name"), fortyOne})
    FirebaseAnalytics::LogEvent(n);
  // All eight calls queue an event, the repeated 41-character name included. The name check warns
  // and drops nothing.
  EXPECT_EQ(QueueFileNames().size(), 8u);
  int warnings = 0;
  for (auto& l : Lines()) warnings += l.level == LogLevel::Warning;
  EXPECT_EQ(warnings, 5);  // empty, 41 (once), three prefixes; 40 characters are fine
  EXPECT_EQ(FirebaseAnalytics::NameProblem(forty), "");
  // The bare prefix is already a problem, with no text after it.
  EXPECT_NE(FirebaseAnalytics::NameProblem("ga_"), "");
}

// The warnings are once per run, not once per process: a second run in the same process (the
// engine shut down and started again) warns about the same names again, and so about a bad
// collector address.
TEST_F(VelaAnalyticsTest, ASecondRunInTheSameProcessWarnsAgain) {
  // Counts over the whole log, which is not cleared between the runs, so the expected count equals
  // the run number. With two calls in each run, a warning on every call would give 2 and 4 instead
  // of 1 and 2.
  auto countOf = [&](LogLevel level, const std::string& part) {
    int n = 0;
    for (auto& l : Lines()) n += l.level == level && l.text.find(part) != std::string::npos;
    return n;
  };
  SdkConfig::Set("collector", "ftp://127.0.0.1/x");
  for (int run = 1; run <= 2; ++run) {
    FirebaseAnalytics::LogEvent("ga_twice");
    FirebaseAnalytics::LogEvent("ga_twice");
    EXPECT_EQ(countOf(LogLevel::Warning, "\"ga_twice\""), run) << "run " << run;
    EXPECT_EQ(countOf(LogLevel::Error, "collector address is not http"), run) << "run " << run;
    // Ends the run. The next LogEvent starts a new one, in which the names and the address are
    // warned about afresh.
    FirebaseAnalytics::Shutdown();
  }
}

// [SECTION] the queue and the collector

TEST_F(VelaAnalyticsTest, EveryEventReachesACollectorThatFailsHalfTheRequestsAndDiesMidway) {
  OtlpCollector col;
  // Requests are numbered from 1, so the second, fourth and so on fail and their events must be
  // sent again.
  col.answer = [](int n) { return n % 2 == 0 ? 503 : 200; };
  SdkConfig::Set("collector", col.url());
  SdkConfig::Set("batchSize", "3");
  const int kEvents = 40;
  for (int i = 0; i < kEvents / 2; ++i) FirebaseAnalytics::LogEvent("ev" + std::to_string(i));
  // Six acknowledged events take at least two batches of three. The request between two accepted
  // ones is answered with 503, so a retry has already happened when the collector stops.
  ASSERT_TRUE(col.WaitFor([&] { return col.Acked("vostrel.analytics").size() >= 6; }));
  // Read before Stop so that the restart can take the same port; the sender keeps posting to the
  // address it was given at the start.
  int port = col.port();
  col.Stop();  // killed midway: POSTs are refused for a while
  for (int i = kEvents / 2; i < kEvents; ++i) FirebaseAnalytics::LogEvent("ev" + std::to_string(i));
  // Three times the longest retry wait, so that attempts are made and refused while the collector
  // is down.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  col.Start(port);
  ASSERT_TRUE(col.WaitFor([&] { return FirebaseAnalytics::Pending(1000).empty(); }, 20));

  // Acked still holds the records from before the stop, so these counts span both lives of the
  // collector. A batch answered with 503 was not acknowledged and does not count; a batch sent
  // again after a 200 would show up as 2.
  std::map<long long, int> ackedTimes;
  std::set<std::string> names;
  for (auto& r : col.Acked("vostrel.analytics")) {
    ++ackedTimes[r.seq];
    names.insert(r.body);
    EXPECT_EQ(r.session, FirebaseAnalytics::SessionId());
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kEvents));
  for (auto& [seq, times] : ackedTimes) EXPECT_EQ(times, 1) << "seq " << seq << " acknowledged twice";
  EXPECT_TRUE(QueueFileNames().empty());
  EXPECT_EQ(col.malformed(), 0);
}

TEST_F(VelaAnalyticsTest, EventsLoggedOfflineWaitInTheFileAndGoOutOnTheNextStart) {
  SdkConfig::Set("collector", "http://127.0.0.1:1");  // refused
  FirebaseAnalytics::LogEvent("Offline_A");
  FirebaseAnalytics::LogEvent("Offline_B");
  // Gives the sender time to try and be refused, so that the events stay in the file after a
  // failed attempt and not just for want of one.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  FirebaseAnalytics::Shutdown();  // the process ends
  EXPECT_EQ(QueueFileNames(), (std::vector<std::string>{"Offline_A", "Offline_B"}));

  OtlpCollector col;
  SdkConfig::Set("collector", col.url());
  // This call starts the sender again with the new address. The two events left in the file go out
  // ahead of the new one, which is the order checked below.
  FirebaseAnalytics::LogEvent("Online_C");
  ASSERT_TRUE(col.WaitFor([&] { return FirebaseAnalytics::Pending(10).empty(); }));
  std::vector<std::string> got;
  for (auto& r : col.Acked("vostrel.analytics")) got.push_back(r.body);
  EXPECT_EQ(got, (std::vector<std::string>{"Offline_A", "Offline_B", "Online_C"}));
}

TEST_F(VelaAnalyticsTest, AChildKilledMidAppendLeavesAReadableQueue) {
  std::string path = dataDir + "/" + EventQueue::kFileName;
  int last = 0;
  testsupport::KillWriterMidway(std::chrono::milliseconds(150), [&](const std::function<void(int)>& done) {
    EventQueue q(path);
    for (int i = 1;; ++i) {
      // The number is passed to done only after Append has returned, so `last` never runs ahead of
      // the file. The file may hold one event more, if the kill falls between the two calls. The
      // padding makes each line longer than 200 bytes, which gives the kill more room to land
      // inside a write.
      q.Append("event_" + std::to_string(i) + std::string(200, 'x'), 1.0 * i, "s");
      done(i);
    }
  }, last);
  EventQueue q(path);
  // Every append that returned is there; at most one line cut short is skipped.
  ASSERT_GE(q.size(), static_cast<size_t>(last));
  EXPECT_LE(q.skippedLines(), 1);
  auto all = q.Oldest(1u << 20);
  // Numbers start at 1 and have no gaps, so an event lost in the middle would shift each one after
  // it.
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].seq, i + 1);
  // The file may end in half a line. The new event must not be joined to it, or reading the file
  // again would lose the event; the size, the newest name and the unchanged count of skipped lines
  // show that it was not.
  ASSERT_TRUE(q.Append("after", 0, "s"));
  EventQueue again(path);
  EXPECT_EQ(again.size(), q.size());
  EXPECT_EQ(again.Newest(1).at(0).name, "after");
  EXPECT_EQ(again.skippedLines(), q.skippedLines());
}

// [SECTION] crash reports

// SIGSEGV on purpose; under UBSan the store must still fault rather than stop at UBSan's report.
static __attribute__((no_sanitize("undefined"))) void WriteThroughNull() {
  // volatile keeps the store in the program; a plain write through a known null pointer is
  // undefined and the compiler may drop it.
  volatile int* p = nullptr;
  *p = 1;
}

TEST_F(VelaAnalyticsTest, ACrashingChildWritesAReportThatTheNextStartSends) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Log::SetSink(nullptr);
    CrashReporter::Install(dataDir, "test-build-7");
    WriteThroughNull();
    // Reached only if the store did not fault. The child then exits normally and the WIFSIGNALED
    // check in the parent fails. _exit also keeps the child from running the exit handlers it
    // inherited from the test program.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));  // the report does not swallow the crash
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  auto reports = CrashReporter::Pending(dataDir);
  ASSERT_EQ(reports.size(), 1u);
  auto text = AtomicFile::ReadAll(reports[0]);
  ASSERT_TRUE(text.ok());
  EXPECT_NE(text.value().find("kind: crash\ndetail: SIGSEGV (11)\n"), std::string::npos) << text.value();
  EXPECT_NE(text.value().find("build: test-build-7\n"), std::string::npos);
  EXPECT_NE(text.value().find("stack:\n  #0 0x"), std::string::npos);

  // The next start: the app comes up and sends the report, which then leaves the folder.
  OtlpCollector col;
  SdkConfig::Set("collector", col.url());
  GameObject::Create("Analytics")->AddComponent<VelaAnalytics>();
  Frames(2);
  Workers::JoinAll();
  ASSERT_TRUE(col.WaitFor([&] { return !col.Acked("vostrel.crash").empty(); }));
  EXPECT_EQ(col.Acked("vostrel.crash")[0].body, text.value());
  // A wait of its own, because the file is removed after the acknowledgement and may still be
  // there for a moment when the record is already in Acked.
  ASSERT_TRUE(col.WaitFor([&] { return CrashReporter::Pending(dataDir).empty(); }));
}

TEST_F(VelaAnalyticsTest, AbortAndFloatingPointSignalsAreReportedToo) {
  for (int sig : {SIGABRT, SIGFPE, SIGBUS, SIGILL}) {
    // One folder for each signal, so that every round can expect exactly one report.
    std::string dir = dataDir + "/sig" + std::to_string(sig);
    std::filesystem::create_directories(dir);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Log::SetSink(nullptr);
      CrashReporter::Install(dir, "b");
      raise(sig);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The reporter has to let the process die of the signal it caught, not of another one and not
    // by a normal exit.
    EXPECT_EQ(WTERMSIG(status), sig);
    auto reports = CrashReporter::Pending(dir);
    ASSERT_EQ(reports.size(), 1u) << "signal " << sig;
    auto text = AtomicFile::ReadAll(reports[0]);
    EXPECT_NE(text.value().find("(" + std::to_string(sig) + ")\n"), std::string::npos);
  }
}

// A thread's alternate signal stack belongs to whoever set it (a sanitizer sets one on every
// thread and unmaps it when the thread ends): installing the reporter keeps it and uses it.
TEST_F(VelaAnalyticsTest, AnAlternateStackTheThreadHasAlreadyStaysAndCarriesTheReport) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Log::SetSink(nullptr);
    // Static, so the memory stays valid as long as the child lives and is not part of the stack it
    // has to replace.
    static char own[128 * 1024];
    stack_t ss{};
    ss.ss_sp = own;
    ss.ss_size = sizeof own;
    // Exit codes 2 and 3 tell the parent which step failed, since the child cannot report a test
    // failure itself.
    if (sigaltstack(&ss, nullptr) != 0) _exit(2);
    CrashReporter::Install(dataDir, "b");
    stack_t now{};
    // With a null first argument sigaltstack changes nothing and only returns the current setting.
    if (sigaltstack(nullptr, &now) != 0 || now.ss_sp != own || (now.ss_flags & SS_DISABLE)) _exit(3);
    raise(SIGSEGV);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_FALSE(WIFEXITED(status)) << "exit code " << WEXITSTATUS(status) << " (3: the stack was replaced)";
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_EQ(CrashReporter::Pending(dataDir).size(), 1u);
}

TEST_F(VelaAnalyticsTest, QuittingDuringAStalledPostDoesNotWaitForItsTimeOut) {
  OtlpCollector col;
  std::atomic<bool> release{false};
  col.answer = [&](int) {
    // Without the release the answer takes 500 times 10 ms, or 5 s. That is more than the 3 s
    // allowed below, so a Shutdown that waits for the answer fails even if it does not wait for
    // the time-out.
    for (int i = 0; i < 500 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 200;
  };
  SdkConfig::Set("collector", col.url());
  SdkConfig::Set("postTimeoutSeconds", "20");
  FirebaseAnalytics::LogEvent("Stalled");
  // The POST must have reached the collector before Shutdown is timed; otherwise there might be no
  // request in progress to interrupt.
  ASSERT_TRUE(col.WaitFor([&] { return col.requests() > 0; }));
  auto start = std::chrono::steady_clock::now();
  FirebaseAnalytics::Shutdown();
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Lets the held answer finish now, so the collector does not have to sit out the rest of the 5
  // s.
  release = true;
  EXPECT_LT(took, 3.0);  // far below the 20 s time-out
  EXPECT_EQ(QueueFileNames(), (std::vector<std::string>{"Stalled"}));  // not acknowledged: kept
}

// The app's start turns crash reports on from a worker while the first batch may be on its way:
// the batch must reach the collector once, and the reports must go out too.
TEST_F(VelaAnalyticsTest, ReportsTurnedOnDuringAPostSendItsBatchOnceAndTheReportsToo) {
  OtlpCollector col;
  std::atomic<bool> release{false};
  col.answer = [&](int n) {
    // Only the first request is held. Later ones, the report among them, are answered at once.
    for (int i = 0; n == 1 && i < 500 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 200;
  };
  SdkConfig::Set("collector", col.url());
  FirebaseAnalytics::LogEvent("First");
  FirebaseAnalytics::LogEvent("Second");
  ASSERT_TRUE(col.WaitFor([&] { return col.requests() > 0; }));  // the first POST is held
  ASSERT_FALSE(CrashReporter::WriteReport(dataDir, "anr", "held", "b").empty());
  // Called while the first POST is still held, so the sender changes its settings with a batch on
  // its way.
  FirebaseAnalytics::EnableReports(dataDir, FirebaseAnalytics::SettingsFromConfig());
  release = true;
  ASSERT_TRUE(col.WaitFor([&] { return FirebaseAnalytics::Pending(10).empty() && CrashReporter::Pending(dataDir).empty(); }));
  std::map<long long, int> ackedTimes;
  for (auto& r : col.Acked("vostrel.analytics")) ++ackedTimes[r.seq];
  // The held POST may carry one event or both, depending on timing, so the check counts sequence
  // numbers and not requests.
  EXPECT_EQ(ackedTimes.size(), 2u);
  for (auto& [seq, times] : ackedTimes) EXPECT_EQ(times, 1) << "seq " << seq << " acknowledged twice";
  ASSERT_EQ(col.Acked("vostrel.crash").size(), 1u);
  EXPECT_NE(col.Acked("vostrel.crash")[0].body.find("held"), std::string::npos);
}

TEST_F(VelaAnalyticsTest, DamagedQueueLinesAreSkippedAndNumbersKeepGrowing) {
  std::string path = dataDir + "/" + EventQueue::kFileName;
  // Only the first line is good. The others are refused for one reason each: no JSON, a number not
  // above the 3 before it, a number (2^64 - 1) whose successor would be 0, a name that is not a
  // string, and a last line cut off before its closing quote and newline.
  std::ofstream(path) << "{\"seq\":3,\"time\":1,\"name\":\"kept\",\"session\":\"s\"}\n"
                      << "not json\n"
                      << "{\"seq\":2,\"time\":1,\"name\":\"older number\",\"session\":\"s\"}\n"
                      << "{\"seq\":18446744073709551615,\"time\":1,\"name\":\"would wrap\",\"session\":\"s\"}\n"
                      << "{\"seq\":4,\"time\":1,\"name\":7,\"session\":\"s\"}\n"
                      << "{\"seq\":5,\"time\":1,\"name\":\"cut";
  EventQueue q(path);
  EXPECT_EQ(q.size(), 1u);
  EXPECT_EQ(q.skippedLines(), 5);
  ASSERT_TRUE(q.Append("next", 2, "s"));
  EventQueue again(path);
  auto all = again.Oldest(10);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].name, "next");
  // One above the last accepted number, 3. The 4 and 5 on refused lines do not move the count.
  EXPECT_EQ(all[1].seq, 4u);
}
