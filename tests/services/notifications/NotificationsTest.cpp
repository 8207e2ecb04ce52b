// Reminder notifications on focus changes, the package's start-up, delivery of a due one
// (toast and log) and the ANR supervisor started through the Java bridge.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/data/AssetDatabase.h"
#include "platform/sdk/firebase/CrashReporter.h"
#include "platform/sdk/firebase/FirebaseAnalytics.h"
#include "platform/sdk/java/ANRSupervisor.h"
#include "platform/sdk/java/AndroidJavaClass.h"
#include "platform/sdk/notifications/LocalNotifications.h"
#include "platform/sdk/notifications/NotificationsManager.h"
#include "services/NotificationController.h"
#include "services/PreemptANRs.h"
#include "services/VelaAppNotifications.h"
#include "tests/services/support/ServicesTestSupport.h"

using namespace eng;
using namespace eng::sdk;

// Sends focus changes and clock jumps to the notifications and checks what is pending, delivered
// and shown; the second fixture stalls the main thread under the ANR supervisor and looks for the
// log line, the event and the report file. Losing focus schedules one reminder and regaining it
// cancels it. The pending list is also kept in a file in the data folder, so
// LocalNotifications::Reset drops what is in memory and works as a restart. Moving the clock
// delivers nothing by itself here: the tests run frames afterwards.
class NotificationsTest : public servicestest::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    LocalNotifications::Reset();
    SceneManager::CreateEmptyScene("Start");
  }
  void TearDown() override {
    LocalNotifications::Reset();
    FirebaseAnalytics::Shutdown();
    ServicesTest::TearDown();
  }
  // Without an argument the list stays null and the component loads the packaged texts itself. An
  // empty list is a different case and means no reminder at all.
  VelaAppNotifications* Reminder(std::shared_ptr<AppNotifications> texts = nullptr) {
    auto* v = GameObject::Create("Services")->AddComponent<VelaAppNotifications>();
    v->messeges = std::move(texts);
    GameObject::Create("Manager")->AddComponent<NotificationsManager>();
    return v;
  }
  static std::shared_ptr<AppNotifications> Texts(std::vector<std::string> t) {
    auto a = std::make_shared<AppNotifications>();
    a->Notifications = std::move(t);
    return a;
  }
};

TEST_F(NotificationsTest, EachFocusLossPicksOneOfTheTextsAboutAThirdOfTheTimeAndComingBackCancels) {
  auto* v = Reminder(Texts({"one", "two", "three"}));
  std::map<std::string, int> seen;
  const int kLosses = 900;
  for (int i = 0; i < kLosses; ++i) {
    Engine::SendApplicationFocus(false);
    // The round before ended with an empty list, so exactly one entry shows that a focus loss
    // schedules once and does not pile up.
    auto p = LocalNotifications::Pending();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].text, v->messege);
    ++seen[v->messege];
    Engine::SendApplicationFocus(true);
    ASSERT_TRUE(LocalNotifications::Pending().empty());
  }
  // Checked first, because a text that was never picked has no entry in the map and the loop below
  // would pass over it.
  ASSERT_EQ(seen.size(), 3u);
  for (auto& [text, n] : seen) {
    EXPECT_GT(n, kLosses * 0.27) << text;  // a third is 300; six standard deviations either way
    EXPECT_LT(n, kLosses * 0.40) << text;
  }
}

TEST_F(NotificationsTest, AReminderIsDueThreeHoursLaterWithTheGamesNameAndIsShownWhenDue) {
  Reminder();  // the asset "Notifications" of the packaged data, loaded on first need
  Engine::SendApplicationFocus(false);
  auto p = LocalNotifications::Pending();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].title, "Vostrel");
  // Three hours are 10800 s; the 2 s of tolerance cover the time between scheduling and this
  // check.
  EXPECT_NEAR(p[0].due - LocalNotifications::Now(), 3 * 3600, 2);
  EXPECT_EQ(p[0].smallIcon, "");
  EXPECT_EQ(p[0].largeIcon, "");
  EXPECT_EQ(p[0].data, "");
  std::string text = p[0].text;

  // Kept on disk: a restart still knows it.
  LocalNotifications::Reset();
  ASSERT_EQ(LocalNotifications::Pending().size(), 1u);

  // Stops 5 s before the due time. The later step of 10 s ends 5 s after it, so the delivery is
  // tied to the due time from both sides.
  LocalNotifications::AdvanceClock(3 * 3600 - 5);
  Frames(2);
  EXPECT_TRUE(LocalNotifications::Delivered().empty());
  LocalNotifications::AdvanceClock(10);
  Frames(2);
  ASSERT_EQ(LocalNotifications::Delivered().size(), 1u);
  EXPECT_TRUE(LocalNotifications::Pending().empty());
  std::string toastTitle, toastText;
  ASSERT_TRUE(LocalNotifications::ToastShown(&toastTitle, &toastText));
  EXPECT_EQ(toastTitle, "Vostrel");
  EXPECT_EQ(toastText, text);
  EXPECT_EQ(Count("notification: Vostrel: " + text, LogLevel::Info), 1);
  // 360 frames, or 6 s of game time.
  Frames(60 * 6);  // the toast goes after its seconds
  EXPECT_FALSE(LocalNotifications::ToastShown());
}

TEST_F(NotificationsTest, ReturningWithinThreeHoursMeansNoReminderIsDelivered) {
  Reminder(Texts({"come back"}));
  Engine::SendApplicationFocus(false);
  LocalNotifications::AdvanceClock(2 * 3600);
  Engine::SendApplicationFocus(true);
  // Four hours in all, one more than the reminder's three, so a reminder that had not been
  // cancelled would be delivered in the next frames.
  LocalNotifications::AdvanceClock(2 * 3600);
  Frames(2);
  EXPECT_TRUE(LocalNotifications::Delivered().empty());
}

TEST_F(NotificationsTest, NoTextsMeanNoReminder) {
  Reminder(Texts({}));
  Engine::SendApplicationFocus(false);
  EXPECT_TRUE(LocalNotifications::Pending().empty());
}

TEST_F(NotificationsTest, ADamagedPendingFileIsSetAsideAndTheListStartsEmpty) {
  { FILE* f = std::fopen((dataDir + "/" + LocalNotifications::kFileName).c_str(), "w"); std::fputs("{not a list", f); std::fclose(f); }
  EXPECT_TRUE(LocalNotifications::Pending().empty());
  EXPECT_TRUE(AnyContains("not a JSON list"));
  LocalNotifications::Schedule("t", "x", 10);
  // Drops the list in memory, so the entry can only come from the file written after the damaged
  // one was set aside.
  LocalNotifications::Reset();
  EXPECT_EQ(LocalNotifications::Pending().size(), 1u);
}

TEST_F(NotificationsTest, TheControllerCreatesTheManagerAndCancelsWhatWasPending) {
  // Due in an hour, so it cannot leave the list by being delivered; the empty list at the end
  // means that it was cancelled.
  LocalNotifications::Schedule("old", "left from the last run", 3600);
  GameObject* go = GameObject::Create("Services");
  auto* c = go->AddComponent<NotificationController>();
  c->NotificationsPrefab = AssetDatabase::Main().LoadTemplate("NotificationsManager");
  ASSERT_NE(c->NotificationsPrefab, nullptr);
  // The first frame runs the controller's start, which makes the manager as its child and clears
  // the list.
  Frames(1);
  EXPECT_EQ(NotificationController::Instance(), c);
  ASSERT_EQ(go->transform()->childCount(), 1);
  EXPECT_NE(go->transform()->GetChild(0)->gameObject()->GetComponent<NotificationsManager>(), nullptr);
  EXPECT_TRUE(LocalNotifications::Pending().empty());
}

// [SECTION] the ANR supervisor

class AnrTest : public servicestest::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    ANRSupervisor::RegisterJavaClass();
    SceneManager::CreateEmptyScene("Start");
  }
  void TearDown() override {
    // Registered again on the way out because one test removes the class, and the registration
    // would otherwise stay missing for later tests.
    ANRSupervisor::RegisterJavaClass();
    FirebaseAnalytics::Shutdown();
    ServicesTest::TearDown();
  }
  int AnrErrors() {
    int n = 0;
    // rfind with position 0 tests for a prefix. "ANRSupervisor: already running" does not begin
    // with "ANR: " and is not counted.
    for (auto& l : Lines()) n += l.level == LogLevel::Error && l.text.rfind("ANR: ", 0) == 0;
    return n;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& e : FirebaseAnalytics::Pending(100)) out.push_back(e.name);
    return out;
  }
};

TEST_F(AnrTest, TheWatchdogReportsASixSecondStallAndNotATwoSecondOne) {
  GameObject::Create("ANR")->AddComponent<PreemptANRs>();
  Frames(2);
  ASSERT_TRUE(ANRSupervisor::running());
  // The count belongs to the process and may already hold stalls from other tests, so only the
  // difference is checked.
  int before = ANRSupervisor::stallsReported();

  ANRSupervisor::Stall(2);
  Frames(2);
  EXPECT_EQ(AnrErrors(), 0);
  EXPECT_TRUE(CrashReporter::Pending(dataDir).empty());

  ANRSupervisor::Stall(6);
  Frames(2);
  ASSERT_EQ(AnrErrors(), 1);
  EXPECT_EQ(ANRSupervisor::stallsReported(), before + 1);
  // The lower bound is a little under the 6 s of the stall, because the watchdog measures from its
  // own last sign of life.
  EXPECT_GE(ANRSupervisor::lastStallSeconds(), 5.9);
  EXPECT_LT(ANRSupervisor::lastStallSeconds(), 9.0);  // a loaded machine may oversleep a little
  const std::string head = "ANR: the main thread did not respond for ";
  for (auto& l : Lines())
    if (l.text.rfind("ANR: ", 0) == 0) {
      // Must hold before the next line, which cuts the head off by its length and lets stod read
      // the number that follows, stopping at the text after it.
      ASSERT_EQ(l.text.rfind(head, 0), 0u) << l.text;
      EXPECT_GE(std::stod(l.text.substr(head.size())), 5.9) << l.text;
    }
  EXPECT_EQ(Names(), (std::vector<std::string>{"ANR"}));
  auto reports = CrashReporter::Pending(dataDir);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(std::filesystem::path(reports[0]).filename().string().find("anr-"), std::string::npos);
}

TEST_F(AnrTest, ASecondStartKeepsTheRunningWatchdog) {
  auto* p = GameObject::Create("ANR")->AddComponent<PreemptANRs>();
  Frames(1);
  // Also counted over the process, so the test compares with the value after the first start and
  // not with 1.
  int started = ANRSupervisor::threadsStarted();
  p->OnTestButtonClicked();
  AndroidJavaClass("ANRSupervisor").CallStatic("start");
  EXPECT_EQ(ANRSupervisor::threadsStarted(), started);
  // One line from the button and one from the direct call: each found the watchdog running and
  // left it alone.
  EXPECT_EQ(Count("ANRSupervisor: already running", LogLevel::Info), 2);
}

TEST_F(AnrTest, WithoutTheJavaClassTheGameGoesOn) {
  AndroidJavaClass::Unregister("ANRSupervisor");
  GameObject::Create("ANR")->AddComponent<PreemptANRs>();
  Frames(2);
  EXPECT_FALSE(ANRSupervisor::running());
  EXPECT_TRUE(AnyContains("ANRSupervisor.create failed: java.lang.ClassNotFoundException: ANRSupervisor"));
  // The missing class still throws for anyone who asks for it directly. It is PreemptANRs that
  // catches the exception, logs it and lets the game go on.
  EXPECT_THROW(AndroidJavaClass("ANRSupervisor"), JavaException);
}
